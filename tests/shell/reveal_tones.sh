#!/usr/bin/env bash
# The title's reveal as the speaker dump holds it: four silent steps, then a tone of 4 x k Hz for each
# step k = 5 to 25, 30 ms each, every tone starting on its step's first sample.
set -eu
zelmor=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$zelmor" --headless --dump "$dir/out"   # no keys: the run ends in the title menu's ReadKey
python3 - "$dir/out/speaker.wav" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 44100)
s = struct.unpack(f"<{w.getnframes()}h", w.readframes(w.getnframes()))
step = 44100 * 30 // 1000          # 1323 samples
assert len(s) == 25 * step, len(s)   # the run ends when the reveal does
assert not any(s[:4 * step]), "steps 1-4 (4-16 Hz) must be silent"
for k in range(5, 26):
    seg = s[(k - 1) * step:k * step]
    assert all(seg), f"step {k}: a gap in the tone"
    half = 44100 / (2 * 4 * k)    # samples per half period of 4k Hz
    flips = [i for i in range(1, len(seg)) if (seg[i] > 0) != (seg[i - 1] > 0)]
    assert flips, f"step {k}: no edge"
    assert abs(flips[0] - half) <= 1, (k, flips[0], half)
    for a, b in zip(flips, flips[1:]):
        assert abs((b - a) - half) <= 1, (k, b - a, half)
print("reveal tones: 4 silent steps, then 20..100 Hz in steps of 30 ms")
PY
