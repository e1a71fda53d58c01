#!/usr/bin/env bash
# private_shm.sh COMMAND [ARGS...]
#
# Runs COMMAND (the tests of one build tree) with a /dev/shm of its own.
# Each build tree's JACK tests have a server of their own, but libjack puts
# a client's notification socket at /dev/shm/jack_CLIENT_UID_0, named after
# the client alone, whatever its server: two trees tested at the same time
# (the plain and sanitizer trees, several worktrees) have clients of the
# same names ("kelvara-in", "gsp2101-sim", ...), and one client's open or
# close unlinks the other's socket. Its server then cannot reach it
# ("Cannot connect to client name = kelvara-out" in jackd's log) and
# refuses it. A mount namespace with a tmpfs on /dev/shm gives the tree's
# servers and clients their sockets, segments and semaphores alone; what a
# crashed server leaves there goes with the namespace.
#
# That needs root (CI runs as root). Elsewhere COMMAND runs as it is, and
# trees are best tested one at a time.
set -u

if [ -z "${KELVARA_PRIVATE_SHM:-}" ] && [ "$(id -u)" = 0 ] && command -v unshare >/dev/null 2>&1 &&
    unshare --mount --propagation private true 2>/dev/null; then
    exec unshare --mount --propagation private -- env KELVARA_PRIVATE_SHM=1 bash -c '
        if ! mount -t tmpfs -o mode=1777 kelvara-shm /dev/shm; then
            echo "private_shm.sh: no /dev/shm of its own; the shared one it is" >&2
        fi
        exec "$@"' private_shm.sh "$@"
fi
exec "$@"
