#!/usr/bin/python3
"""Starts and stops the mail servers the protocol tests talk to.

    mailservers.py start ENV_FILE   make a throwaway CA and certificates, start dovecot (POP3),
                                    the aiosmtpd server, two older POP3 servers (pop3_legacy.py)
                                    and the misbehaving one (pop3_faulty.py) on free loopback
                                    ports, and write everything the tests need into ENV_FILE (JSON)
    mailservers.py stop ENV_FILE    stop both servers and remove their tree

The servers live in a temporary tree under /tmp that every user can traverse: when the tests
run as root, dovecot reads the mailboxes as the unprivileged user "nobody". A system dovecot
is never touched: ours has its own configuration, base directory, state directory and ports.
"""
import json
import os
import pwd
import grp
import shutil
import signal
import socket
import subprocess
import sys
import secrets
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HOST = "127.0.0.1"
# A second loopback address where POP3 offers no TLS at all (for "TLS required" refusals).
HOST_NO_TLS = "127.0.0.2"
SMTP_USER = "sender"
SMTP_PASSWORD = "Smtp-Secret-42"
POP3_USER = "alice"
POP3_PASSWORD = "Pop-Secret-42"
POOL_USERS = 2000
# Users whose server takes one session at a time (RFC 1939 lets a server lock the maildrop).
LOCKING_USERS = 50
APOP_USER = "oldtimer"
APOP_PASSWORD = "Apop-Secret-42"


def run(*cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def free_ports(count, host=HOST):
    socks, ports = [], []
    for _ in range(count):
        s = socket.socket()
        s.bind((host, 0))
        socks.append(s)
        ports.append(s.getsockname()[1])
    for s in socks:
        s.close()
    return ports


def make_ca(d, name):
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", "/CN=Nuvix test CA " + name, "-keyout", f"{d}/{name}.key", "-out", f"{d}/{name}.pem",
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_certs(d):
    make_ca(d, "ca")
    make_ca(d, "other-ca")  # trusted by nobody: the tests point NUVIX_CA_FILE at it
    ext = f"{d}/server.ext"
    with open(ext, "w") as f:
        # Only the IP address: connecting as "localhost" is a host-name mismatch.
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
        "-keyout", f"{d}/server.key", "-out", f"{d}/server.csr")
    run("openssl", "x509", "-req", "-in", f"{d}/server.csr", "-CA", f"{d}/ca.pem",
        "-CAkey", f"{d}/ca.key", "-CAcreateserial", "-days", "2", "-extfile", ext,
        "-out", f"{d}/server.pem")
    for name in os.listdir(d):
        os.chmod(f"{d}/{name}", 0o644)


def mail_user():
    """The owner of the mailboxes: never root (dovecot refuses it)."""
    if os.getuid() != 0:
        pw = pwd.getpwuid(os.getuid())
        return pw.pw_name, pw.pw_uid, pw.pw_gid
    pw = pwd.getpwnam("nobody")
    return pw.pw_name, pw.pw_uid, pw.pw_gid


def dovecot_conf(tree, ports, uid, gid):
    if os.getuid() == 0:
        internal, login, group = "dovecot", "dovenull", "dovecot"
    else:
        # Without root every service runs as the caller.
        internal = login = pwd.getpwuid(os.getuid()).pw_name
        group = grp.getgrgid(os.getgid()).gr_name
    return f"""
protocols = pop3
listen = {HOST}, {HOST_NO_TLS}
base_dir = {tree}/run
state_dir = {tree}/state
instance_name = nuvix-test-{os.getpid()}
log_path = {tree}/dovecot.log
default_internal_user = {internal}
default_login_user = {login}
default_internal_group = {group}
first_valid_uid = 1
first_valid_gid = 1
ssl = yes
ssl_cert = <{tree}/certs/server.pem
ssl_key = <{tree}/certs/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
# Refused logins answer at once: no growing delay for every login from 127.0.0.1 after the
# wrong-password tests.
auth_failure_delay = 0
auth_mechanisms = plain login cram-md5 apop
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
pop3_reuse_xuidl = yes
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {tree}/passwd
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={tree}/home/%u
}}
service pop3-login {{
  chroot = {"login" if os.getuid() == 0 else ""}
  inet_listener pop3 {{
    address = {HOST}
    port = {ports['pop3']}
  }}
  inet_listener pop3s {{
    address = {HOST}
    port = {ports['pop3s']}
    ssl = yes
  }}
  inet_listener pop3notls {{
    address = {HOST_NO_TLS}
    port = {ports['pop3notls']}
  }}
}}
local {HOST_NO_TLS} {{
  ssl = no
}}
service anvil {{
  chroot =
  unix_listener anvil-auth-penalty {{
    mode = 0
  }}
}}
service stats {{
  chroot =
}}
"""


def wait_for_port(host, port, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with socket.create_connection((host, port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"no server on {host}:{port}")


def start(env_file):
    if os.path.exists(env_file):
        stop(env_file)
    tree = tempfile.mkdtemp(prefix="nuvix-servers-")
    os.chmod(tree, 0o755)
    # Written at once, so "stop" cleans up after a start that fails half-way.
    with open(env_file, "w") as f:
        json.dump({"tree": tree}, f)
    try:
        start_in(tree, env_file)
    except BaseException:
        stop(env_file)
        raise


def start_in(tree, env_file):
    user, uid, gid = mail_user()
    for sub in ("run", "state", "certs", "home", "spool"):
        os.makedirs(f"{tree}/{sub}")
        os.chmod(f"{tree}/{sub}", 0o755)
    os.chown(f"{tree}/home", uid, gid)
    os.chmod(f"{tree}/spool", 0o777)
    make_certs(f"{tree}/certs")
    # dovecot reads the password file at most once a second, so users added while the tests run
    # could be refused: every test instead claims one of these ready-made users.
    with open(f"{tree}/passwd", "w") as f:
        f.write(f"{POP3_USER}:{{PLAIN}}{POP3_PASSWORD}::::::nodelay=yes\n")
        for i in range(POOL_USERS):
            f.write(f"user{i:04d}:{{PLAIN}}Pw-{i:04d}-{secrets.token_hex(4)}::::::nodelay=yes\n")
        for i in range(LOCKING_USERS):
            f.write(f"lock{i:04d}:{{PLAIN}}Pw-{i:04d}-{secrets.token_hex(4)}::::::nodelay=yes "
                    "userdb_pop3_lock_session=yes\n")
    os.makedirs(f"{tree}/claims")
    os.chmod(f"{tree}/passwd", 0o644)

    faulty = ["cut", "slow", "stall", "endless", "drip", "zerosize", "nolist", "dripuidl", "driplist", "flooduidl", "plainonly", "nopipe", "locked", "greeting"]
    names = ["pop3", "pop3s", "pop3nouidl", "pop3apop", "smtp", "smtpstarttls", "smtps"] + ["pop3" + m for m in faulty]
    ports = dict(zip(names, free_ports(len(names))))
    ports["pop3notls"] = free_ports(1, HOST_NO_TLS)[0]
    conf = f"{tree}/dovecot.conf"
    with open(conf, "w") as f:
        f.write(dovecot_conf(tree, ports, uid, gid))
    env = {
        "tree": tree, "host": HOST, "hostNoTls": HOST_NO_TLS, "ports": ports,
        "caFile": f"{tree}/certs/ca.pem", "otherCaFile": f"{tree}/certs/other-ca.pem",
        "pop3User": POP3_USER, "pop3Password": POP3_PASSWORD, "passwdFile": f"{tree}/passwd", "claimDir": f"{tree}/claims",
        "homeRoot": f"{tree}/home", "mailUid": uid, "mailGid": gid,
        "smtpUser": SMTP_USER, "smtpPassword": SMTP_PASSWORD, "spoolDir": f"{tree}/spool",
        "dovecotConf": conf, "dovecotLog": f"{tree}/dovecot.log",
        "pidFiles": [f"{tree}/smtp.pid", f"{tree}/pop3legacy.pid", f"{tree}/pop3faulty.pid"],
        "faultyLog": f"{tree}/pop3faulty.log",
        "apopUser": APOP_USER, "apopPassword": APOP_PASSWORD,
    }
    with open(env_file, "w") as f:
        json.dump(env, f, indent=1)

    # The daemon keeps the descriptors it was given: hand it files, never the caller's pipes.
    with open(f"{tree}/dovecot.err", "w+") as err:
        if subprocess.run(["dovecot", "-c", conf], stdin=subprocess.DEVNULL, stdout=err,
                          stderr=err).returncode != 0:
            err.seek(0)
            raise RuntimeError("dovecot did not start: " + err.read())
    log = open(f"{tree}/smtp.log", "w")
    smtp = subprocess.Popen(
        ["/usr/bin/python3", f"{HERE}/smtp_server.py", HOST, str(ports["smtp"]), str(ports["smtpstarttls"]),
         str(ports["smtps"]), f"{tree}/certs", f"{tree}/spool", SMTP_USER, SMTP_PASSWORD],
        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    with open(f"{tree}/smtp.pid", "w") as f:
        f.write(str(smtp.pid))
    old_pop3 = subprocess.Popen(
        ["/usr/bin/python3", f"{HERE}/pop3_legacy.py", HOST, str(ports["pop3nouidl"]), str(ports["pop3apop"]),
         APOP_USER, APOP_PASSWORD],
        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    with open(f"{tree}/pop3legacy.pid", "w") as f:
        f.write(str(old_pop3.pid))
    faulty_pop3 = subprocess.Popen(
        ["/usr/bin/python3", f"{HERE}/pop3_faulty.py", HOST, f"{tree}/pop3faulty.log"] +
        [f"{m}={ports['pop3' + m]}" for m in faulty],
        stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    with open(f"{tree}/pop3faulty.pid", "w") as f:
        f.write(str(faulty_pop3.pid))
    for name in names:
        wait_for_port(HOST, ports[name])
    wait_for_port(HOST_NO_TLS, ports["pop3notls"])
    print(f"mail servers up in {tree}: {ports}")


def stop(env_file):
    try:
        with open(env_file) as f:
            env = json.load(f)
    except (OSError, ValueError):
        return
    conf = env.get("dovecotConf")
    if conf and os.path.exists(conf):
        subprocess.run(["dovecot", "-c", conf, "stop"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for pid_file in env.get("pidFiles", []):
        try:
            with open(pid_file) as f:
                os.kill(int(f.read()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
    tree = env.get("tree", "")
    if tree.startswith(tempfile.gettempdir() + "/nuvix-servers-"):
        # Give dovecot a moment to leave its base directory before it goes.
        for _ in range(50):
            if not os.path.exists(f"{tree}/run/master.pid"):
                break
            time.sleep(0.1)
        shutil.rmtree(tree, ignore_errors=True)
    os.remove(env_file)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    (start if sys.argv[1] == "start" else stop)(sys.argv[2])
