# Every program at cable pace through ALSA, byte for byte what the device
# holds. On VirMIDI 0-3, beside the other cases.
reference 1 200 expected
start_device /dev/snd/midiC0D3
mkdir out
start=$(date +%s%N)
KELVARA_MIDI=alsa "$BIN/kelvara-retrieve" --in 'VirMIDI 0-3' --out 'VirMIDI 0-3' -s 1 -e 200 -d out/ \
    >run.out 2>run.err || fail "run: $(tail -n 5 run.err)"
echo "programs 1 to 200: $(( ($(date +%s%N) - start) / 1000000 )) ms"
tail -n 1 run.err
same_files expected out
stop_device
cat device.stats
