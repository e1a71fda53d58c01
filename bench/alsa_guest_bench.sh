#!/usr/bin/env bash
# alsa_guest_bench.sh BIN PAIRS FIRST LAST: inside the ALSA guest
# (scripts/bench-alsa), kelvara-retrieve and the floor (kelvara-bench-floor
# on RtMidi's ALSA API, woken on arrival) in turn, K F K F, against
# gsp2101-sim --raw at cable speed behind VirMIDI 0-0; one line a run.
set -u
BIN=$1 pairs=$2 first=$3 last=$4
export KELVARA_MIDI=alsa KELVARA_MIDI_IN='VirMIDI 0-0' KELVARA_MIDI_OUT='VirMIDI 0-0'
ms() { echo $(($(date +%s%N) / 1000000)); }
mkdir -p /tmp/expected
# The reference on the simulated device, without the ports chosen above.
KELVARA_MIDI=sim KELVARA_SIM=instant KELVARA_MIDI_IN= KELVARA_MIDI_OUT= "$BIN/kelvara-retrieve" -s "$first" -e "$last" \
    -d /tmp/expected/ >/dev/null 2>&1 || echo "reference run failed" >&2
for pair in $(seq 1 "$pairs"); do
    for who in kelvara floor; do
        rm -rf /tmp/out && mkdir /tmp/out
        coproc DEVICE { exec "$BIN/gsp2101-sim" --raw /dev/snd/midiC0D0 --stats /tmp/stats; }
        read -r _ <&"${DEVICE[0]}"
        start=$(ms)
        if [ $who = kelvara ]; then
            "$BIN/kelvara-retrieve" -s "$first" -e "$last" -d /tmp/out/ >/tmp/run.out 2>/tmp/run.err
        else
            "$BIN/kelvara-bench-floor" --start "$first" --end "$last" --dest /tmp/out/ >/tmp/run.out 2>/tmp/run.err
        fi
        status=$?
        wall=$(($(ms) - start))
        kill -TERM "$DEVICE_PID"; wait "$DEVICE_PID"
        bytes=$(awk '{n += $2} END {print n}' /tmp/stats)
        retries=$(grep -c '^Retrying' /tmp/run.out)
        same=yes; diff -r /tmp/expected /tmp/out >/dev/null || same=no
        echo "pair $pair $who status $status wall_ms $wall wire_ms $((bytes * 320 / 1000)) retries $retries same_files $same"
    done
done
