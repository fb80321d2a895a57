# A PulseAudio server of the test's own for the runs that play sound. Source it; needs pulseaudio
# and pactl (pulseaudio-utils).

# Starts the server in folder $1 with two null sinks at 44100 Hz, "first" and "heard", "heard"
# the default, and points this shell's clients at it. Everything the server and its clients write
# (cookie, runtime files) stays in the folder; HOME goes there too. As root the server warns that
# it is not meant for root, and runs. Leaves its pid in SOUND_SERVER_PID; its log is
# $1/server.log.
start_sound_server() {
    local folder=$1
    export HOME=$folder XDG_RUNTIME_DIR=$folder/runtime PULSE_RUNTIME_PATH=$folder/runtime/pulse
    export PULSE_SERVER=unix:$folder/native
    mkdir -p "$PULSE_RUNTIME_PATH"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --log-target=file:"$folder/server.log" \
        --load="module-null-sink sink_name=first rate=44100" \
        --load="module-null-sink sink_name=heard rate=44100" \
        --load="module-native-protocol-unix socket=$folder/native auth-anonymous=1" &
    SOUND_SERVER_PID=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        cat "$folder/server.log"
        echo "the sound server did not start"
        return 1
    fi
    pactl set-default-sink heard
}

stop_sound_server() {
    if [ -n "${SOUND_SERVER_PID:-}" ]; then
        kill "$SOUND_SERVER_PID" 2>/dev/null
        wait "$SOUND_SERVER_PID" 2>/dev/null
    fi
    SOUND_SERVER_PID=
}

# Prints the streams playing on the server, one "index client-name" line each.
sink_inputs() {
    pactl list sink-inputs | awk '
        /^Sink Input #/ { index_ = substr($3, 2) }
        /application.name = / { sub(/.*application.name = "/, ""); sub(/"$/, ""); print index_, $0 }'
}
