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
