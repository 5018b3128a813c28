#!/bin/sh
# Makes the fuzz corpus: a tenth of a second of each file type the player opens, made here
# with sox, lame and ffmpeg, so the fuzzer starts from valid files of every kind.
#   sh tests/fuzz/make-corpus.sh
set -eu
out=$(dirname "$0")/corpus
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 8000 -c 1 -b 16 "$tmp/tone.wav" synth 0.1 sine 440 vol 0.5
sox -n -r 8000 -c 2 -b 16 "$tmp/stereo.wav" synth 0.1 sine 440 sine 660 vol 0.5
cp "$tmp/tone.wav" "$out/pcm.wav"
sox "$tmp/tone.wav" "$out/tone.au"
sox "$tmp/tone.wav" "$out/tone.aiff"
sox "$tmp/tone.wav" -e u-law "$out/ulaw.wav"
sox "$tmp/tone.wav" -e ima-adpcm "$out/adpcm.wav"
sox "$tmp/tone.wav" -t raw "$out/tone.raw"
lame --quiet -b 8 "$tmp/tone.wav" "$out/lame-cbr.mp3"
lame --quiet -V 9 "$tmp/stereo.wav" "$out/lame-vbr.mp3"
lame --quiet -t -b 8 "$tmp/tone.wav" "$out/no-tag.mp3"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -c:a mp2 -b:a 32k "$out/tone.mp2"
ffmpeg -loglevel error -y -i "$tmp/stereo.wav" -c:a libvorbis -q:a 0 "$out/tone.ogg" 2>/dev/null ||
  ffmpeg -loglevel error -y -i "$tmp/stereo.wav" -c:a vorbis -strict -2 "$out/tone.ogg"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -ar 8000 -c:a libopus -b:a 6k "$out/tone.opus.ogg" 2>/dev/null || true
ffmpeg -loglevel error -y -i "$tmp/stereo.wav" -c:a wmav2 -b:a 32k "$out/tone.wma"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -c:a pcm_s16le "$out/sound.avi"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -c:a gsm -f gsm "$out/tone.gsm"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -c:a gsm_ms "$out/gsm-ms.wav"
ffmpeg -loglevel error -y -i "$tmp/tone.wav" -c:a flac -f ogg "$out/flac.ogg"
if command -v mpcenc >/dev/null; then
  sox "$tmp/stereo.wav" -r 44100 "$tmp/mpc.wav"
  mpcenc --silent --quality 2 "$tmp/mpc.wav" "$out/tone.mpc" 2>/dev/null || true
fi
ls -l "$out"
