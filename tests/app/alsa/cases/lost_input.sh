# Lost input: the run stopped while a long answer comes. Program 32 has the
# longest packet of the first programs (5 KB, 1.7 s at the cable's pace).
# With the input pool the driver asks for (2000 cells) the kernel holds the
# whole answer while the run cannot read; with a small one (50 cells) the
# pool overflows, the kernel drops what it held and says so on the next read
# (-ENOSPC), and the program whose exchange overlapped it is asked for again
# and saved whole. On VirMIDI 0-2, so that it may run beside the cases on
# VirMIDI 0-0. The run is stopped once the device has begun its answer (the
# request is out then, however slowly the run goes on after its status
# line) and stays stopped until the device has written the whole answer to
# the node (its bytes written, /proc/PID/io), however long the guest takes:
# a run resumed while the first answer still comes would ask again of a
# device that is not done. A KELVARA_ALSA_INPUT_POOL above the kernel's most
# takes the most (not the kernel's 200, nor a number wrapped around), and
# one that is no number of events is refused with why.
#
# Measured, from the kernel's account of the run's input pool
# (/proc/asound/seq/clients): its size, the cells in use and the events it
# could not take while the run is stopped. On a machine so slow that the
# run read most of the answer before its stop came, the rest fits even the
# small pool and nothing is lost: the case says so and is skipped, rather
# than pass without having shown the loss or fail on what is no fault.
reference 32 32 expected
answer=$(cat expected/* | wc -c)
start_device /dev/snd/midiC0D2
written() {
    awk '/^wchar/ {print $2}' /proc/$DEVICE_PID/io
}
# The wait for the answer's first bytes runs no other program: in the
# emulated guest each fork costs milliseconds, in which the run reads on.
# written_now sets WRITTEN as written() says it; nap SECONDS sleeps on a
# pipe that nothing writes to.
exec {idle}<> <(:)
nap() { read -r -t "$1" -u "$idle" _ || :; }
written_now() {
    local key value
    while read -r key value; do
        [ "$key" = wchar: ] && WRITTEN=$value && return
    done </proc/$DEVICE_PID/io
}
# The input pool of the Kelvara client that VirMIDI 0-2 (client 18) feeds,
# the run's, as "SIZE CELLS FAILURES": its size, the cells in use and the
# events it could not take (Alloc failures). Clients of the cases beside
# this one have pools of their own.
pool_state() {
    awk '/^Client/ {k = /"kelvara"/; fed = 0} k && /Connected From:/ && /[ ,]18:0(,|$)/ {fed = 1}
         /Input pool/ {p = fed} p && /Pool size/ {s = $4} p && /Cells in use/ {c = $5}
         p && /Alloc failures/ {f = $4}
         p && /^ *$|^Client|Output pool/ {if (s != "") print s, c, (f == "" ? "?" : f); p = 0; s = c = f = ""}
         END {if (p && s != "") print s, c, (f == "" ? "?" : f)}' /proc/asound/seq/clients | sort -n -k2 | tail -n 1
}
# Expected: the input pool the kernel holds for the run at each value.
declare -A expected_pool=([default]=2000 [4294967297]=2000 [50]=50)
too_slow=""
for pool in default 4294967297 50; do
    echo "== input pool: $pool"
    rm -rf out && mkdir out
    if [ $pool = default ]; then unset KELVARA_ALSA_INPUT_POOL; else export KELVARA_ALSA_INPUT_POOL=$pool; fi
    before=$(written)
    KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-2' --out 'VirMIDI 0-2' -s 32 -e 32 -d out/ \
        >run.out 2>run.err &
    run=$!
    WRITTEN=$before
    until [ "$WRITTEN" -gt "$before" ]; do
        if ! kill -0 $run 2>/dev/null; then
            wait $run
            status=$?
            fail "pool $pool: expected the device to begin its answer to program 32 while the run waited; the run ended first (exit status $status): $(tail -n 3 run.out run.err)"
        fi
        nap 0.002
        written_now
    done
    kill -STOP $run
    early=$(($(written) - before))
    stopped=$SECONDS
    until [ "$(written)" -ge $((before + answer)) ]; do
        kill -0 $DEVICE_PID 2>/dev/null || fail "pool $pool: the device ended before its whole answer ($answer bytes) was sent: $(cat device.err)"
        sleep 0.1
    done
    read -r size cells lost <<<"$(pool_state)"
    echo "stopped about $((SECONDS - stopped)) s, from $early bytes of the answer ($answer bytes) until its end: $cells cells in use of an input pool of $size, $lost events the pool could not take"
    kill -CONT $run
    wait $run
    status=$?
    cat run.err
    grep -i 'Retrying\|saved' run.out
    [ "$size" = "${expected_pool[$pool]}" ] ||
        fail "pool $pool: expected an input pool of ${expected_pool[$pool]} events, the kernel held ${size:-none} for the run"
    [ $status = 0 ] || fail "pool $pool: expected exit status 0, got $status: $(tail -n 3 run.err)"
    if [ $pool != 50 ]; then
        grep -q 'Retrying' run.out &&
            fail "pool $pool: expected the pool of $size to hold the whole answer, but the run asked again: $(grep Retrying run.out)"
    elif ! grep -q 'Retrying program #32: MIDI data lost' run.out; then
        [ "$lost" != 0 ] &&
            fail "pool $pool: expected 'Retrying program #32: MIDI data lost': the pool could not take ${lost} events while the run was stopped, and the run saved what it had without a word"
        too_slow="the machine was too slow for this case: the run was stopped only once the device had sent $early of the answer's $answer bytes, and the pool of $size took all the rest ($cells cells in use at the end, no event refused): nothing was lost that the run could show"
    fi
    same_files expected out
done
unset KELVARA_ALSA_INPUT_POOL
# A value that is no number of events: the run ends at once, and says why.
for value in 0 50x; do
    KELVARA_ALSA_INPUT_POOL=$value KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-2' --out 'VirMIDI 0-2' \
        -s 32 -e 32 -d out/ >run.out 2>run.err
    status=$?
    cat run.err
    [ $status = 1 ] || fail "KELVARA_ALSA_INPUT_POOL=$value: expected exit status 1, got $status"
    grep -q "^kelvara-retrieve: .*ALSA: KELVARA_ALSA_INPUT_POOL is '$value': .*(1 to 2000)" run.err ||
        fail "KELVARA_ALSA_INPUT_POOL=$value: expected the run to name the value and the range on standard error"
done
stop_device
if [ -n "$too_slow" ]; then
    echo "SKIP: $too_slow"
    exit 77
fi
