#!/usr/bin/env bash
# alsa_guest.sh --cache DIR --results DIR [--share DIR]... [--timeout SECONDS] SCRIPT [ARG...]
#
# Runs `bash SCRIPT ARG...` inside a small virtual machine that has ALSA:
# this machine's own Debian kernel under QEMU (TCG, no KVM needed), with
# snd-seq-dummy ("Midi Through") and snd-virmidi (four "Virtual Raw MIDI"
# clients, the raw other end of each at /dev/snd/midiC0Dn) loaded. The guest
# sees this machine's whole tree read-only over 9p, so it runs the programs
# just built; RESULTS is shared writable at the same path, and SCRIPT runs
# with RESULTS as its working directory. The guest has a /tmp, /run and
# /dev/shm of its own, which hide this machine's: each --share DIR (the
# source tree, the build tree) is shared read-only at its own path on top,
# so that a tree under /tmp is seen there too. The sanitizers' options
# (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS), where they are
# set here, are set there too, so that a sanitized tree's programs run in the
# guest as they do here.
#
# The script's standard output and error are printed here once the guest has
# ended, and its exit status is ours. When the guest cannot boot here (no
# QEMU, no kernel, no way to read it, the kernel never reached our init) we
# say why and exit 77, the status CTest counts as skipped.
#
# The initramfs (busybox and the modules the 9p shares need) is built from
# the installed kernel's modules on first use and kept in the cache folder.
set -u

usage() {
    echo "usage: alsa_guest.sh --cache DIR --results DIR [--share DIR]... [--timeout SECONDS] SCRIPT [ARG...]" >&2
    exit 2
}

skip() {
    echo "alsa_guest.sh: skipped: $*" >&2
    [ -n "${results:-}" ] && [ -d "$results" ] && echo "skipped: $*" >"$results/guest-skipped"
    exit 77
}

cache="" results="" timeout_s=900 shares=()
while [ $# -gt 0 ]; do
    case "$1" in
    --cache) cache=${2:?}; shift 2 ;;
    --results) results=${2:?}; shift 2 ;;
    --share) shares+=("${2:?}"); shift 2 ;;
    --timeout) timeout_s=${2:?}; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ -n "$cache" ] && [ -n "$results" ] && [ $# -ge 1 ] || usage
mkdir -p "$cache" "$results" || exit 1
cache=$(cd "$cache" && pwd) results=$(cd "$results" && pwd)
rm -f "$results/guest-skipped" "$results"/*.status
script=$(realpath "$1"); shift
# The results folder and the shares go to the guest on the kernel's command
# line, the shares as one list that names each once, a folder before those
# inside it (which are mounted on top of it).
guest_path() {  # WHAT PATH: PATH as the kernel's command line can carry it
    case "$2" in *[!A-Za-z0-9._/+-]*) echo "alsa_guest.sh: $1 '$2': only letters, digits and ._/+- in its path" >&2; exit 2 ;; esac
}
guest_path "results folder" "$results"
share_list=()
for dir in "${shares[@]}"; do
    [ -d "$dir" ] || { echo "alsa_guest.sh: --share $dir: not a folder" >&2; exit 2; }
    dir=$(realpath "$dir")
    guest_path "shared folder" "$dir"
    share_list+=("$dir")
done
if [ ${#share_list[@]} -gt 0 ]; then
    mapfile -t share_list < <(printf '%s\n' "${share_list[@]}" | LC_ALL=C sort -u)
fi
share_options=()
for i in "${!share_list[@]}"; do
    share_options+=(-virtfs "local,path=${share_list[$i]},mount_tag=share$i,security_model=none,readonly=on,multidevs=remap")
done
shares_arg=$(IFS=,; echo "${share_list[*]}")

qemu=$(command -v qemu-system-x86_64) || skip "no qemu-system-x86_64 (package qemu-system-x86)"
busybox=/bin/busybox
[ -x "$busybox" ] && "$busybox" --list 2>/dev/null | grep -qx insmod ||
    skip "no static busybox with insmod (package busybox-static)"
command -v cpio >/dev/null || skip "no cpio (package cpio)"

# The newest installed kernel that has its modules.
kernel="" version=""
for k in $(ls -v /boot/vmlinuz-* 2>/dev/null); do
    v=${k#/boot/vmlinuz-}
    [ -d "/lib/modules/$v" ] && kernel=$k version=$v
done
[ -n "$kernel" ] || skip "no kernel with its modules in /boot and /lib/modules (package linux-image-amd64)"
[ -r "$kernel" ] || skip "$kernel cannot be read by this user (it is root's)"

# Modules, in the order they must be loaded, that 9p over virtio needs.
module_order() {
    local m
    for m in "$@"; do
        local deps
        deps=$(modinfo -k "$version" -F depends "$m" 2>/dev/null) || return 1
        [ -n "$deps" ] && { module_order ${deps//,/ } || return 1; }
        echo "$m"
    done
}

build_initramfs() {
    local work="$cache/initramfs.d" out="$cache/initramfs-$version.cpio.gz"
    rm -rf "$work"
    mkdir -p "$work/bin" "$work/modules" "$work/proc" "$work/sys" "$work/dev" "$work/host" || return 1
    cp "$busybox" "$work/bin/busybox" || return 1
    local order
    order=$(module_order virtio_pci 9pnet_virtio 9p | awk '!seen[$0]++') || return 1
    local m path
    for m in $order; do
        path=$(modinfo -k "$version" -n "$m") || return 1
        case "$path" in
        *.ko) cp "$path" "$work/modules/$m.ko" ;;
        *.ko.xz) xz -dc "$path" >"$work/modules/$m.ko" ;;
        *.ko.zst) zstd -qdc "$path" >"$work/modules/$m.ko" ;;
        *) echo "alsa_guest.sh: module $m is $path: not a form we can load" >&2; return 1 ;;
        esac || return 1
    done
    echo "$order" >"$work/modules/order"
    cat >"$work/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules/order); do insmod "/modules/$m.ko" || echo "init: insmod $m failed"; done
results=$(sed -n 's/.*kelvara.results=\([^ ]*\).*/\1/p' /proc/cmdline)
h=/host
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose,ro hostroot $h ||
    { echo "init: cannot mount this machine's tree"; poweroff -f; }
mount -t proc proc $h/proc
mount -t sysfs sys $h/sys
mount -t devtmpfs dev $h/dev
mkdir -p $h/dev/pts $h/dev/shm
mount -t devpts devpts $h/dev/pts
mount -t tmpfs tmpfs $h/dev/shm
ln -sf /proc/self/fd $h/dev/fd
mount -t tmpfs tmpfs $h/tmp
mount -t tmpfs tmpfs $h/run
# After the tmpfs mounts, which hide this machine's /tmp, /run and /dev/shm:
# the trees shared at their own paths (share0, share1, ... in the order of
# the list), then the results folder, either of which may lie under them.
shares=$(sed -n 's/.*kelvara.shares=\([^ ]*\).*/\1/p' /proc/cmdline)
i=0
for s in $(echo "$shares" | tr , ' '); do
    mkdir -p "$h$s" 2>/dev/null
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose,ro share$i "$h$s" ||
        { echo "init: cannot mount the shared folder $s"; poweroff -f; }
    i=$((i + 1))
done
mkdir -p "$h$results" 2>/dev/null
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results "$h$results" ||
    { echo "init: cannot mount the results folder"; poweroff -f; }
echo booted >"$h$results/guest-booted"
chroot $h /bin/bash "$results/guest-command" >"$h$results/guest-output.log" 2>&1
echo $? >"$h$results/guest-status"
sync
poweroff -f
EOF
    chmod +x "$work/init"
    (cd "$work" && find . | cpio -o -H newc --quiet | gzip -1) >"$out.tmp" && mv "$out.tmp" "$out" || return 1
    rm -rf "$work"
}

initramfs="$cache/initramfs-$version.cpio.gz"
if [ ! -s "$initramfs" ] || [ "$0" -nt "$initramfs" ]; then
    build_initramfs || skip "cannot build the guest's initramfs from /lib/modules/$version"
fi

rm -f "$results/guest-booted" "$results/guest-status" "$results/guest-output.log"
{
    echo "set -u"
    echo "export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
    echo "export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime LANG=C.UTF-8"
    echo "mkdir -p \$HOME && mkdir -m 0700 -p \$XDG_RUNTIME_DIR"
    for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
        [ -n "${!name+set}" ] && printf 'export %s=%q\n' "$name" "${!name}"
    done
    echo "modprobe snd-seq-dummy && modprobe snd-virmidi || { echo 'guest: cannot load the ALSA modules'; exit 1; }"
    echo "cd $(printf %q "$results")"
    # What the guest cannot see is said as such (a folder under the guest's
    # own /tmp that no --share brings in).
    printf '[ -r %q ] || { echo %q; exit 1; }\n' "$script" \
        "guest: cannot see $script: a folder under /tmp, /run or /dev/shm reaches the guest only with --share"
    printf 'exec bash'
    printf ' %q' "$script" "$@"
    echo
} >"$results/guest-command"

# Each vCPU is a host thread under TCG: two, as the machine CI may have.
timeout --kill-after=10 "$timeout_s" "$qemu" -accel tcg -m 1024 -smp 2 \
    -nographic -no-reboot -nic none -monitor none -serial stdio \
    -kernel "$kernel" -initrd "$initramfs" \
    -append "console=ttyS0 quiet panic=-1 kelvara.results=$results kelvara.shares=$shares_arg" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    "${share_options[@]}" \
    -virtfs "local,path=$results,mount_tag=results,security_model=none,multidevs=remap" \
    </dev/null >"$results/guest-console.log" 2>&1
qemu_status=$?

if [ ! -f "$results/guest-booted" ]; then
    tail -n 20 "$results/guest-console.log" >&2
    [ $qemu_status -eq 124 ] && skip "the guest did not boot in ${timeout_s} s"
    skip "the guest did not boot (QEMU exit status $qemu_status; its console above)"
fi
cat "$results/guest-output.log" 2>/dev/null
if [ ! -f "$results/guest-status" ]; then
    tail -n 20 "$results/guest-console.log" >&2
    echo "alsa_guest.sh: the guest ended before the script did (QEMU exit status $qemu_status, timeout ${timeout_s} s)" >&2
    exit 1
fi
exit "$(cat "$results/guest-status")"
