// The page around the program: its output to the console, and what the page shows once the
// program has ended.
'use strict';

var Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized: () => {
        document.getElementById('loading').hidden = true;
    },
    onExit: () => showEnded(),
    onAbort: (what) => {
        console.error('Ostrel stopped: ' + what);
        showEnded();
    },
};

function capturing() {
    return new URLSearchParams(location.search).has('capture');
}

// Capture runs leave the page as the program left it, for the one reading the frame.
function showEnded() {
    document.getElementById('loading').hidden = true;
    if (capturing())
        return;
    document.getElementById('stage').hidden = true;
    document.getElementById('dialog').hidden = true;
    document.getElementById('ended').hidden = false;
}

// The runtime ends the program by throwing ExitStatus, also from inside the browser's
// callbacks that resume it; that is no error of the page.
function isExit(error) {
    return error && error.name == 'ExitStatus';
}
window.addEventListener('error', (e) => {
    if (isExit(e.error))
        e.preventDefault();
});
window.addEventListener('unhandledrejection', (e) => {
    if (isExit(e.reason))
        e.preventDefault();
});

document.getElementById('again').addEventListener('click', () => location.reload());
