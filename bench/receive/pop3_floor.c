/* The protocol floor of the receive benchmark: the least POP3 work that leaves the mailbox as the
 * receive cycle leaves it. One connection; USER, PASS and UIDL; every message retrieved, every
 * message deleted and QUIT; after the login every command is sent ahead without waiting for the
 * answers (the server announces PIPELINING), while this thread reads them. Timed from the connect until the server
 * has answered QUIT, which it does once it has carried out the deletes.
 *
 *   pop3_floor HOST PORT USER PASSWORD COUNT
 *     -> "pop3-floor SECONDS MESSAGES BYTES SECONDS_UNTIL_THE_LAST_MESSAGE_WAS_READ"
 *
 * Plain POSIX and pthreads; run.sh compiles it with cc. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static int sock;
static int count;
static const char *user, *password;

static void die(const char *what) {
    fprintf(stderr, "pop3_floor: %s\n", what);
    exit(1);
}

static void send_all(const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = write(sock, data, size);
        if (n <= 0)
            die("the connection broke while sending");
        data += n;
        size -= (size_t)n;
    }
}

/* Sends every command after the login in large writes. */
static void *writer(void *unused) {
    (void)unused;
    size_t cap = 64 * (size_t)count + 1024, used = 0;
    char *buf = malloc(cap);
    if (!buf)
        die("out of memory");
    used += (size_t)snprintf(buf + used, cap - used, "UIDL\r\n");
    for (int i = 1; i <= count; ++i)
        used += (size_t)snprintf(buf + used, cap - used, "RETR %d\r\n", i);
    for (int i = 1; i <= count; ++i)
        used += (size_t)snprintf(buf + used, cap - used, "DELE %d\r\n", i);
    used += (size_t)snprintf(buf + used, cap - used, "QUIT\r\n");
    send_all(buf, used);
    free(buf);
    return NULL;
}

/* The answers, read through one buffer. */
static char in[1 << 16];
static size_t in_start, in_end;
static long long body_bytes;

/* One line (without its CR LF) into `line`; returns its length. Lines longer than the buffer are
 * cut (only their length counts). */
static size_t read_line(char *line, size_t cap) {
    size_t len = 0;
    for (;;) {
        char *nl = memchr(in + in_start, '\n', in_end - in_start);
        size_t take = nl ? (size_t)(nl - (in + in_start)) + 1 : in_end - in_start;
        if (line && len < cap) {
            size_t copy = take < cap - len ? take : cap - len;
            memcpy(line + len, in + in_start, copy);
        }
        len += take;
        in_start += take;
        if (nl)
            break;
        ssize_t n = read(sock, in, sizeof in);
        if (n <= 0)
            die("the connection broke while reading");
        in_start = 0;
        in_end = (size_t)n;
    }
    return len;
}

static void expect_ok(const char *what) {
    char line[512];
    size_t len = read_line(line, sizeof line - 1);
    line[len < sizeof line ? len : sizeof line - 1] = 0;
    if (strncmp(line, "+OK", 3) != 0) {
        fprintf(stderr, "pop3_floor: %s: %s", what, line);
        exit(1);
    }
}

/* The lines of a multi-line answer up to its terminating "." line. */
static void read_multiline(void) {
    for (;;) {
        char head[3];
        size_t len = read_line(head, sizeof head);
        if (len == 3 && head[0] == '.' && head[1] == '\r' && head[2] == '\n')
            return;
        if (len == 2 && head[0] == '.' && head[1] == '\n')
            return;
        body_bytes += (long long)len;
    }
}

static double seconds(struct timespec from, struct timespec to) {
    return (double)(to.tv_sec - from.tv_sec) + (double)(to.tv_nsec - from.tv_nsec) / 1e9;
}

int main(int argc, char **argv) {
    if (argc != 6)
        die("usage: pop3_floor HOST PORT USER PASSWORD COUNT");
    user = argv[3];
    password = argv[4];
    count = atoi(argv[5]);
    struct sockaddr_in addr = {0};
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)atoi(argv[2]));
    if (inet_pton(AF_INET, argv[1], &addr.sin_addr) != 1)
        die("HOST must be an IPv4 address");

    struct timespec t0, t1, tread;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0 || connect(sock, (struct sockaddr *)&addr, sizeof addr) != 0)
        die("cannot connect");
    int one = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    expect_ok("greeting");
    char login[600];
    snprintf(login, sizeof login, "USER %s\r\n", user);
    send_all(login, strlen(login));
    expect_ok("USER");
    snprintf(login, sizeof login, "PASS %s\r\n", password);
    send_all(login, strlen(login));
    expect_ok("PASS");
    pthread_t thread;
    if (pthread_create(&thread, NULL, writer, NULL) != 0)
        die("cannot start the writer");
    expect_ok("UIDL");
    read_multiline();
    for (int i = 1; i <= count; ++i) {
        expect_ok("RETR");
        read_multiline();
    }
    clock_gettime(CLOCK_MONOTONIC, &tread);
    for (int i = 1; i <= count; ++i)
        expect_ok("DELE");
    expect_ok("QUIT");
    pthread_join(thread, NULL);
    close(sock);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("pop3-floor %.6f %d %lld %.6f\n", seconds(t0, t1), count, body_bytes, seconds(t0, tread));
    return 0;
}
