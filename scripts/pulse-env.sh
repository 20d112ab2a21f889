# Sourced by the test script: starts a private PulseAudio server whose default source is a sine wave,
# so audio-capture tests have a real input device without touching the user's sound setup. Clients talk to
# it over the socket alone (no shared ring buffer): libpulse 16 can abort a client at exit in the ring
# buffer's callback ("p->srb == srb") while Qt Multimedia tears its audio thread down.
if command -v pulseaudio >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR=${SONEXA_PULSE_DIR:-$(mktemp -d /tmp/sonexa-pulse.XXXXXX)}
  export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
  mkdir -p "$PULSE_RUNTIME_PATH"
  export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
  pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false --disallow-exit -n \
    --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1 srbchannel=no" \
    --load="module-null-sink sink_name=sonexa_null" \
    --load="module-sine-source source_name=sonexa_sine frequency=1000 rate=48000" \
    --load="module-always-sink" >/dev/null 2>&1 || echo "pulse-env: could not start PulseAudio" >&2
  for _ in $(seq 1 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-source sonexa_sine >/dev/null 2>&1 || true
fi
