#include "dialog/ConfigDialog.h"

#include "dialog/ConfigDialogProc.h"
#include "dialog/DialogTemplate.h"
#include "dialog/Settings.h"
#include "platform/SoundWeb.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

// The dialog is an HTML form made from the built-in template. The page only turns clicks and
// keys into the dialog messages; what they do is ConfigDialogProc's.

namespace {

// The page's names for the template's controls; tests find them by these.
struct ElementName {
    int32_t id;
    const char* name;
};
const ElementName elementNames[] = {
    {idResolution, "resolution"}, {idFullscreen, "fullscreen"}, {idTrueColor, "truecolor"},
    {idMusic, "music"},           {idDimFlashes, "dimflashes"}, {idGo, "go"},
    {idCancel, "cancel"},
};

const char* ElementName(int32_t id) {
    for (const auto& entry : elementNames)
        if (entry.id == id)
            return entry.name;
    return "";
}

// Pixels per dialog unit from the page's font, measured as the desktop dialogs measure it.
// clang-format off
EM_JS(void, OstrelMeasureFont, (const char* family, int points, int* widthHeight), {
    const probe = document.createElement('span');
    probe.style.font = points + 'pt ' + UTF8ToString(family) + ', sans-serif';
    probe.style.position = 'absolute';
    probe.style.whiteSpace = 'pre';
    probe.style.lineHeight = 'normal';
    probe.textContent = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
    document.body.appendChild(probe);
    const box = probe.getBoundingClientRect();
    HEAP32[widthHeight >> 2] = Math.round(box.width);
    HEAP32[(widthHeight >> 2) + 1] = Math.round(box.height);
    probe.remove();
});
// clang-format on

// "Dim flashing lights" is remembered between visits; a page without storage starts it off.
// clang-format off
EM_JS(int, OstrelStoredDimFlashes, (), {
    try {
        return localStorage.getItem('ostrel.dimFlashes') === '1' ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, OstrelStoreDimFlashes, (int on), {
    try {
        localStorage.setItem('ostrel.dimFlashes', on ? '1' : '0');
    } catch (e) {
    }
});
// clang-format on

// The form, its caption bar and the body the controls are placed in; the events queue up for
// the procedure.
// clang-format off
EM_JS(void, OstrelDialogOpen,
      (const char* caption, const char* family, int points, int x, int y, int width, int height), {
          const form = document.getElementById('dialog');
          form.replaceChildren();
          form.style.font = points + 'pt ' + UTF8ToString(family) + ', sans-serif';
          form.style.left = x + 'px';
          form.style.top = y + 'px';
          const bar = document.createElement('div');
          bar.className = 'caption';
          bar.textContent = UTF8ToString(caption);
          const body = document.createElement('div');
          body.className = 'body';
          body.style.width = width + 'px';
          body.style.height = height + 'px';
          form.append(bar, body);
          const queue = [];
          const dialog = Module.ostrelDialog = {body, queue, wake : null};
          dialog.send = (command) => {
              queue.push(command);
              if (dialog.wake)
                  dialog.wake();
          };
          form.onsubmit = (e) => e.preventDefault();
          form.onkeydown = (e) => {
              if (e.key == 'Escape') {
                  e.preventDefault();
                  dialog.send(2);
              } else if (e.key == 'Enter' && !(e.target instanceof HTMLButtonElement)) {
                  e.preventDefault();
                  form.querySelector('button.default').click();
              }
          };
          form.hidden = false;
      });
// clang-format on

// kind: 0 default button, 1 button, 2 list, 3 check box, 4 left text, 5 centred text, 6 group
// clang-format off
EM_JS(void, OstrelDialogAdd,
      (int kind, const char* text, int id, const char* name, int x, int y, int width, int height), {
          const dialog = Module.ostrelDialog;
          const label = UTF8ToString(text);
          const elementName = UTF8ToString(name);
          let element;
          let focusable = null;
          if (kind <= 1) {
              element = focusable = document.createElement('button');
              element.type = 'button';
              element.textContent = label;
              if (kind == 0)
                  element.className = 'default';
              element.onclick = () => dialog.send(id);
          } else if (kind == 2) {
              element = focusable = document.createElement('select');
              element.onchange = () => dialog.send((1 << 16) | id);
              height = 0; // its height in the template is the opened list's
          } else if (kind == 3) {
              element = document.createElement('span');
              element.className = 'check';
              focusable = document.createElement('input');
              focusable.type = 'checkbox';
              focusable.onclick = () => dialog.send(id);
              const caption = document.createElement('label');
              caption.textContent = label;
              element.append(focusable, caption);
              if (elementName)
                  caption.htmlFor = elementName;
          } else if (kind == 6) {
              element = document.createElement('fieldset');
              const legend = document.createElement('legend');
              legend.textContent = label;
              element.append(legend);
          } else {
              element = document.createElement('div');
              element.className = 'text';
              element.style.textAlign = kind == 5 ? 'center' : 'left';
              element.textContent = label;
          }
          if (focusable && elementName)
              focusable.id = elementName;
          element.style.left = x + 'px';
          element.style.top = y + 'px';
          element.style.width = width + 'px';
          if (height > 0)
              element.style.height = height + 'px';
          dialog.body.append(element);
      });
// clang-format on

// clang-format off
EM_JS(void, OstrelDialogSetCheck, (const char* name, bool checked),
      { document.getElementById(UTF8ToString(name)).checked = checked; });
// clang-format on

// clang-format off
EM_JS(void, OstrelDialogAddItem, (const char* name, const char* text), {
    const option = document.createElement('option');
    option.textContent = UTF8ToString(text);
    document.getElementById(UTF8ToString(name)).append(option);
});
// clang-format on

// clang-format off
EM_JS(void, OstrelDialogSelect, (const char* name, int index),
      { document.getElementById(UTF8ToString(name)).selectedIndex = index; });
// clang-format on

// clang-format off
EM_JS(int, OstrelDialogSelection, (const char* name),
      { return document.getElementById(UTF8ToString(name)).selectedIndex; });
// clang-format on

// clang-format off
EM_JS(void, OstrelDialogClose, (), {
    const form = document.getElementById('dialog');
    form.hidden = true;
    form.replaceChildren();
    Module.ostrelDialog = null;
});
// clang-format on

// The next command the page sent: a control id with its notification in the high word.
// clang-format off
EM_JS(int, OstrelDialogNextCommand, (), {
    return Asyncify.handleSleep((wakeUp) => ostrelResume((async () => {
        const dialog = Module.ostrelDialog;
        while (!dialog.queue.length)
            await new Promise((resolve) => dialog.wake = resolve);
        dialog.wake = null;
        return dialog.queue.shift();
    })(), wakeUp));
});
// clang-format on

struct ConfigForm : DialogControls {
    std::vector<std::string> comboItems;
    bool ended = false;

    void SetCheck(int32_t id, bool checked) override {
        OstrelDialogSetCheck(ElementName(id), checked);
    }
    void AddComboString(int32_t id, const char* text) override {
        comboItems.push_back(text);
        OstrelDialogAddItem(ElementName(id), text);
    }
    int32_t SelectComboString(int32_t id, int32_t startAfter, const char* prefix) override {
        const int32_t index = FindComboPrefix(comboItems, startAfter, prefix);
        if (index >= 0)
            OstrelDialogSelect(ElementName(id), index);
        return index;
    }
    int32_t ComboSelection(int32_t id) override { return OstrelDialogSelection(ElementName(id)); }
    // Hidden at once, so nothing of it stays on the page while the program goes on or ends.
    void EndDialog(int32_t) override {
        ended = true;
        OstrelDialogClose();
    }
};

int32_t KindNumber(ControlKind kind) {
    switch (kind) {
    case ControlKind::DefPushButton:
        return 0;
    case ControlKind::PushButton:
        return 1;
    case ControlKind::ComboBox:
        return 2;
    case ControlKind::AutoCheckBox:
        return 3;
    case ControlKind::LeftText:
        return 4;
    case ControlKind::CentredText:
        return 5;
    case ControlKind::GroupBox:
        return 6;
    }
    return 4;
}

void BuildForm(const DialogTemplate& layout) {
    int32_t measured[2] = {0, 0};
    OstrelMeasureFont(layout.fontName.c_str(), layout.fontPoints, measured);
    const DialogBaseUnits base = BaseUnitsFromFont(measured[0], measured[1]);
    auto px = [&](int32_t units) { return DialogUnitsToPixelsX(units, base); };
    auto py = [&](int32_t units) { return DialogUnitsToPixelsY(units, base); };
    OstrelDialogOpen(layout.caption.c_str(), layout.fontName.c_str(), layout.fontPoints,
                     px(layout.x), py(layout.y), px(layout.width), py(layout.height));
    for (const DialogControl& control : layout.controls)
        OstrelDialogAdd(KindNumber(control.kind), control.text.c_str(), control.id,
                        ElementName(control.id), px(control.x), py(control.y), px(control.width),
                        py(control.height));
    // Go! is the user gesture that may start audio: the sound back end takes it when Music is
    // checked.
    SoundStartOnClick(ElementName(idGo), ElementName(idMusic));
}

} // namespace

int32_t ShowConfigDialog() {
    DialogTemplate layout;
    std::string error;
    if (!ParseDialogTemplate(ConfigDialogTemplateText(), layout, error)) {
        std::fprintf(stderr, "dialog template: %s\n", error.c_str());
        return -1;
    }
    ConfigForm form;
    BuildForm(layout);
    dimFlashes = OstrelStoredDimFlashes() != 0;
    ConfigDialogProc(form, msgInitDialog, 0, 0);
    while (!form.ended)
        ConfigDialogProc(form, msgCommand, static_cast<uintptr_t>(OstrelDialogNextCommand()), 0);
    OstrelStoreDimFlashes(dimFlashes ? 1 : 0);
    return 0;
}
