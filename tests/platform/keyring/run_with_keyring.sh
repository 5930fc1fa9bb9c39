#!/bin/sh
# Runs a test program inside a private D-Bus session with a fresh, unlocked gnome-keyring-daemon,
# so the user's own keyring is never touched and no unlock prompt is needed.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/config" "$tmp/run"
chmod 700 "$tmp/run"
export XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
unset XDG_CURRENT_DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION DESKTOP_SESSION GNOME_KEYRING_CONTROL
dbus-run-session -- sh -c '
  printf %s nuvix-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
