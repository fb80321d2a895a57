# Source it. A Wine prefix of the caller's own, so that its desktop and "no process left" are
# the caller's alone, copied from the build's shared prefix (made first if missing): wineboot
# takes 15 to 20 s here, the copy 2 s. The copy has its own server: Wine keys a server by the
# prefix folder's inode.
# usage: private_prefix BUILD_WIN_FOLDER WINE_RUN FOLDER (exports WINEPREFIX=FOLDER)
private_prefix() {
    WINEPREFIX=$1/wineprefix "$2" --version >/dev/null || return 1
    # The lock scripts/wine-run.sh holds while it makes the prefix: never a half-made copy.
    flock "$1/wineprefix.lock" cp -a "$1/wineprefix" "$3" || return 1
    export WINEPREFIX=$3
}

# Source tests/headless/xvfb.sh first. A run of Wine's own: a private screen with a window
# manager and a private prefix in WORK/prefix; at exit its Wine processes, the window manager
# and the screen are stopped and WORK removed.
# usage: wine_session BUILD_WIN_FOLDER WINE_RUN WORK
wine_session() {
    WINE_SESSION_WORK=$3
    start_xvfb 800x600x24 || return 1
    trap end_wine_session EXIT
    start_window_manager || return 1
    private_prefix "$1" "$2" "$3/prefix"
}

end_wine_session() {
    WINEPREFIX=$WINE_SESSION_WORK/prefix wineserver -k 2>/dev/null
    stop_window_manager
    stop_xvfb
    rm -rf "$WINE_SESSION_WORK"
}
