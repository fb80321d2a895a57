// The page around the program: its output to the console, the report box for what failed, the
// dialog's fit on small screens, and what the page shows once the program has ended.
'use strict';

// Set once memory could not grow: an abort after it is the program running out of memory.
let ostrelMemoryRefused = false;

var Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized: () => {
        document.getElementById('loading').hidden = true;
    },
    onExit: () => showEnded(),
    onAbort: (what) => ostrelStopped(what),
    // The data package's expected size, which a short download is checked against; the
    // package then fetches itself.
    getPreloadedPackage: (name, size) => {
        ostrelDataExpected = {name, size};
        return null;
    },
};

let ostrelDataExpected = null;

function ostrelStopped(what) {
    console.error('Ostrel stopped: ' + what);
    ostrelShowReport('Error', ostrelAbortText(what));
    ostrelStopSound();
    // The box stands outside the show, which full screen would hide it behind.
    if (document.fullscreenElement)
        document.exitFullscreen().catch(() => {});
}

// The program's own file as the browser fetched it: {status, statusText}, or {failed: true}
// when the request itself failed; null before it was asked for.
let ostrelWasmFetched = null;

// An abort in plain words: what the runtime says is meant for its developers.
function ostrelAbortText(what) {
    if (ostrelMemoryRefused || /OOM|out of memory|enlarge memory/i.test(what))
        return 'Out of memory';
    const wasm = ostrelWasmFetched;
    if (wasm && wasm.failed)
        return 'ostrel.wasm could not be loaded: the server did not answer';
    if (wasm && wasm.status != 200 && wasm.status != 304)
        return `ostrel.wasm could not be loaded (${wasm.status} ${wasm.statusText})`;
    if (/CompileError|LinkError|wasm/i.test(String(what)) && !Module.calledRun)
        return 'ostrel.wasm is damaged: the browser cannot run it';
    return 'The program stopped: ' + what;
}

// Notes how the program's own file came; the runtime only says that fetching it failed.
(() => {
    const fetchFile = window.fetch;
    if (!fetchFile)
        return;
    window.fetch = function(resource, ...rest) {
        const answer = fetchFile.call(this, resource, ...rest);
        if (/(^|\/)ostrel\.wasm$/.test(String(resource.url || resource)))
            answer.then((response) => {
                ostrelWasmFetched = {status: response.status, statusText: response.statusText};
            }, () => { ostrelWasmFetched = {failed: true}; });
        return answer;
    };
})();

function capturing() {
    return new URLSearchParams(location.search).has('capture');
}

// The box with a caption and a text, as the program's fatal reports show it. Once it is up, the
// end of the program leaves it standing.
// `detail`, when given, is the file at fault and what is wrong with it.
function ostrelShowReport(caption, text, detail) {
    document.getElementById('loading').hidden = true;
    document.getElementById('warning').hidden = true;
    const report = document.getElementById('report');
    report.querySelector('.caption').textContent = caption;
    report.querySelector('.text').textContent = text;
    report.querySelector('.detail').textContent = detail || '';
    report.querySelector('.detail').hidden = !detail;
    report.hidden = false;
}

function ostrelStopSound() {
    if (Module.ostrelPause)
        Module.ostrelPause.stop();
    if (Module.ostrelAudio)
        Module.ostrelAudio.close().catch(() => {});
    Module.ostrelAudio = null;
}

// Capture runs leave the page as the program left it, for the one reading the frame.
function showEnded() {
    window.ostrelEnded = true;
    document.getElementById('loading').hidden = true;
    document.getElementById('warning').hidden = true;
    if (capturing())
        return;
    if (!document.getElementById('report').hidden)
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
// A trap in the program (or an error thrown through it) ends it where it ran, in a task the
// runtime resumed it from; the runtime neither aborts nor says so. A program that lives waits
// between tasks, its stack saved to be resumed; an error with none waiting was its end.
function ostrelProgramDied() {
    if (typeof Asyncify == 'undefined' || !Module.calledRun || window.ostrelEnded ||
        !document.getElementById('report').hidden)
        return false;
    return Asyncify.state != Asyncify.State.Normal || !Asyncify.currData;
}
window.addEventListener('error', (e) => {
    if (isExit(e.error))
        e.preventDefault();
    else if (ostrelProgramDied())
        ostrelStopped(e.error || e.message);
});
window.addEventListener('unhandledrejection', (e) => {
    if (isExit(e.reason))
        e.preventDefault();
});

// The program's awaits resume it from a task of its own, never from a promise's reaction: its
// end throws ExitStatus up from where it resumed, and thrown in a reaction that is a rejected
// promise, which Firefox reports as an error even when the page cancels the unhandledrejection
// event; thrown in a task it is an error event, which every browser lets the page cancel.
function ostrelResume(promise, wakeUp) {
    promise.then((value) => setTimeout(() => wakeUp(value), 0));
}

// A refused growth is caught inside the runtime, which then aborts with no word of memory.
(() => {
    const grow = WebAssembly.Memory.prototype.grow;
    WebAssembly.Memory.prototype.grow = function(...args) {
        try {
            return grow.apply(this, args);
        } catch (error) {
            ostrelMemoryRefused = true;
            throw error;
        }
    };
})();

// The data package's download: a failed or short one is reported, and the program, which
// waits for the package, never starts. The package's own handlers only throw into the console.
(() => {
    const open = XMLHttpRequest.prototype.open;
    XMLHttpRequest.prototype.open = function(method, url, ...rest) {
        if (/(^|\/)ostrel\.data$/.test(url)) {
            const name = 'ostrel.data';
            this.addEventListener('error', (event) => {
                event.stopImmediatePropagation();
                ostrelShowReport('Error', `${name} could not be loaded`);
            });
            this.addEventListener('load', (event) => {
                const got = this.response ? this.response.byteLength : 0;
                const expected = ostrelDataExpected ? ostrelDataExpected.size : got;
                let problem = null;
                if (this.status != 200 && this.status != 304 && this.status != 206)
                    problem = `${name} could not be loaded (${this.status} ${this.statusText})`;
                else if (got != expected)
                    problem = `${name} is incomplete: ${got} of ${expected} bytes`;
                if (!problem)
                    return;
                event.stopImmediatePropagation();
                console.error(problem);
                ostrelShowReport('Error', problem);
            });
        }
        return open.call(this, method, url, ...rest);
    };
})();

// A touch screen: the dialog is scaled to fit and the show fills the screen.
function ostrelTouch() {
    return matchMedia('(pointer: coarse)').matches;
}

// The dialog keeps its look and layout, scaled as a whole. On a touch screen it fits the screen
// (never above twice its size) with the warning above it, or beside it in landscape, where the
// height left under a warning would make the check boxes too close for fingers. A desktop keeps
// the template's position where there is room, and only shrinks it.
function ostrelFitDialog() {
    const form = document.getElementById('dialog');
    const warning = document.getElementById('warning');
    if (form.hidden)
        return;
    form.style.transform = '';
    warning.style.position = warning.style.left = warning.style.top = warning.style.width = '';
    if (!form.dataset.left) {
        form.dataset.left = parseFloat(form.style.left) || 0;
        form.dataset.top = parseFloat(form.style.top) || 0;
    }
    const margin = 8;
    const touch = ostrelTouch();
    document.body.classList.toggle('touch', touch);
    const width = form.offsetWidth, height = form.offsetHeight;
    const screenWidth = document.documentElement.clientWidth, screenHeight = window.innerHeight;
    const beside = touch && screenWidth > screenHeight && !warning.hidden;
    const warningWidth = 200;
    const below = warning.hidden || beside
                      ? 0 : warning.getBoundingClientRect().bottom + window.scrollY;
    const roomX = screenWidth - 2 * margin - (beside ? warningWidth + margin : 0);
    const roomY = screenHeight - below - 2 * margin;
    const fit = Math.min(roomX / width, roomY / height);
    const scale = touch ? Math.min(fit, 2) : Math.min(fit, 1);
    let left = Number(form.dataset.left), top = Math.max(Number(form.dataset.top), below + margin);
    if (beside)
        left = margin;
    else if (touch || left + width * scale > roomX + margin)
        left = Math.max(margin, (roomX + 2 * margin - width * scale) / 2);
    if (touch || top + height * scale > screenHeight)
        top = below + margin;
    form.style.left = left + 'px';
    form.style.top = top + 'px';
    form.style.transformOrigin = '0 0';
    form.style.transform = scale == 1 ? '' : `scale(${scale})`;
    form.style.setProperty('--tap', 24.5 / scale + 'px');
    if (beside) {
        const warningLeft = left + width * scale + margin;
        warning.style.position = 'absolute';
        warning.style.left = warningLeft + 'px';
        warning.style.top = '0';
        warning.style.width = screenWidth - warningLeft - 2 * margin + 'px';
    }
}

(() => {
    const form = document.getElementById('dialog');
    const warning = document.getElementById('warning');
    // The warning stands with the dialog, before Go!.
    new MutationObserver(() => {
        warning.hidden = form.hidden;
        delete form.dataset.left;
        ostrelFitDialog();
    }).observe(form, {attributes: true, attributeFilter: ['hidden']});
    window.addEventListener('resize', ostrelFitDialog);
    window.addEventListener('resize', ostrelFitCanvas);
})();

// A windowed show keeps its size where the window has room; where it has not, it is scaled down
// as a whole to fit, keeping its aspect, rather than cropped. Full screen letterboxes by itself.
function ostrelFitCanvas() {
    const stage = document.getElementById('stage');
    const canvas = document.getElementById('canvas');
    if (stage.hidden || stage.classList.contains('fullscreen') || !canvas.width || !canvas.height)
        return;
    const roomX = document.documentElement.clientWidth, roomY = window.innerHeight;
    const scale = Math.min(1, roomX / canvas.width, roomY / canvas.height);
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
}

// The close control: shown by a tap, a click or a move of the mouse over the show, gone again
// two seconds later; it is the touch screen's Escape.
(() => {
    const stage = document.getElementById('stage');
    const close = document.getElementById('close');
    let timer = null;
    const show = (event) => {
        if (event.target == close || stage.hidden)
            return;
        stage.classList.add('controls');
        clearTimeout(timer);
        timer = setTimeout(() => stage.classList.remove('controls'), 2000);
    };
    stage.addEventListener('pointerdown', show);
    stage.addEventListener('mousemove', show);
    close.addEventListener('click', () => {
        stage.classList.remove('controls');
        if (Module.ostrelWindowEvents)
            Module.ostrelWindowEvents.push('escape');
    });
})();

// Again from the start: a start offset of the address (`from`) was for the first run.
document.getElementById('again').addEventListener('click', () => {
    const address = new URL(location.href);
    address.searchParams.delete('from');
    location.assign(address.href);
});
