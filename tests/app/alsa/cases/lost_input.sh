# Lost input: the run stopped while a long answer comes. Program 32 has the
# longest packet of the first programs (5 KB, 1.7 s at the cable's pace).
# With the input pool the driver asks for (2000 cells) the kernel holds the
# whole answer while the run cannot read; with a small one (50 cells) the
# pool overflows, the kernel drops what it held and says so on the next read
# (-ENOSPC), and the program whose exchange overlapped it is asked for again
# and saved whole. On VirMIDI 0-2, so that it may run beside the cases on
# VirMIDI 0-0. The run stays stopped until the device has written its
# whole answer to the node (its bytes written, /proc/PID/io), however long
# the guest takes: a run resumed while the first answer still comes would
# ask again of a device that is not done. Measured: the cells in use while
# the run is stopped.
reference 32 32 expected
answer=$(cat expected/* | wc -c)
start_device /dev/snd/midiC0D2
written() {
    awk '/^wchar/ {print $2}' /proc/$DEVICE_PID/io
}
# The input pool of the Kelvara client that VirMIDI 0-2 (client 18) feeds,
# the run's: its size and the cells in use ("SIZE CELLS"). Clients of the
# cases beside this one have pools of their own.
used() {
    awk '/^Client/ {k = /"kelvara"/; fed = 0} k && /Connected From:/ && /[ ,]18:0(,|$)/ {fed = 1}
         /Input pool/ {p = fed} p && /Pool size/ {s = $4}
         p && /Cells in use/ {print s, $5; p = 0}' /proc/asound/seq/clients | sort -n -k2 | tail -n 1
}
for pool in default 50; do
    echo "== input pool: $pool"
    rm -rf out && mkdir out
    if [ $pool = default ]; then unset KELVARA_ALSA_INPUT_POOL; else export KELVARA_ALSA_INPUT_POOL=$pool; fi
    before=$(written)
    KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-2' --out 'VirMIDI 0-2' -s 32 -e 32 -d out/ \
        >run.out 2>run.err &
    run=$!
    # Stopped as the request goes out: the whole answer (5.4 KB) comes while
    # the run cannot read it.
    until grep -q 'Retrieving data for program #32' run.out 2>/dev/null; do sleep 0.01; done
    kill -STOP $run
    peak=0 size="" stopped=$SECONDS
    while :; do
        read -r s n <<<"$(used)"
        [ "${n:-0}" -gt "$peak" ] && peak=$n size=$s
        [ "$(written)" -ge $((before + answer)) ] && break
        kill -0 $DEVICE_PID 2>/dev/null || fail "the device ended: $(cat device.err)"
        sleep 0.1
    done
    read -r s n <<<"$(used)"
    [ "${n:-0}" -gt "$peak" ] && peak=$n size=$s
    echo "stopped about $((SECONDS - stopped)) s, until the whole answer ($answer bytes) was sent: at most $peak cells in use of an input pool of $size"
    kill -CONT $run
    wait $run
    status=$?
    cat run.err
    grep -i 'Retrying\|saved' run.out
    [ $status = 0 ] || fail "pool $pool: exit status $status: $(tail -n 3 run.err)"
    if [ $pool = default ]; then
        grep -q 'Retrying' run.out && fail "the default pool did not hold the answer"
    else
        grep -q 'Retrying program #32: MIDI data lost' run.out || fail "pool $pool: the overflow was not seen"
    fi
    same_files expected out
done
unset KELVARA_ALSA_INPUT_POOL
stop_device
