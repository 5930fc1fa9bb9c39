/* maildir_deliver: the cheapest durable delivery into a Maildir, for fetchmail in the receive
 * benchmark (its --mda), so the peer pays what our store pays: one fsync per message.
 *
 *   maildir_deliver MAILDIR   < message
 *
 * Reads one message from standard input into MAILDIR/tmp/<unique>, fsyncs it and renames it into
 * MAILDIR/new. Exit 0 when delivered, 75 (EX_TEMPFAIL) on any failure, 64 on bad usage.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 64;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char unique[128], tmp[4096], final[4096];
    snprintf(unique, sizeof unique, "%lld.M%ldP%d.bench", (long long)now.tv_sec, now.tv_nsec / 1000, (int)getpid());
    if (snprintf(tmp, sizeof tmp, "%s/tmp/%s", argv[1], unique) >= (int)sizeof tmp ||
        snprintf(final, sizeof final, "%s/new/%s", argv[1], unique) >= (int)sizeof final)
        return 64;
    int fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return 75;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            goto fail;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(fd, buffer + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                goto fail;
            done += w;
        }
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        fd = -1;
        goto fail;
    }
    if (rename(tmp, final) != 0) {
        unlink(tmp);
        return 75;
    }
    return 0;
fail:
    if (fd >= 0)
        close(fd);
    unlink(tmp);
    return 75;
}
