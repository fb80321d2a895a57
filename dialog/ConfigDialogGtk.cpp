/*
 * Shows the configuration dialog as a GTK window and passes its clicks and keys to
 * ConfigDialogProc. ShowConfigDialog parses the template into a ConfigWindow on its own stack,
 * points the shared dialog pointer at it, builds the widgets, sends msgInitDialog and runs the GTK
 * loop until EndDialog quits it. Calls go both ways: signal handlers use Send to enter the
 * procedure, which calls back through the ConfigWindow overrides. Handlers reach the window
 * through the shared pointer unchecked, so it has to be set before the first signal and cleared
 * after the window is destroyed.
 */
#include "dialog/ConfigDialog.h"

#include "dialog/ConfigDialogProc.h"
#include "dialog/DialogTemplate.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The dialog is drawn by GTK from the built-in template. GTK only turns clicks and keys into
// the dialog messages; what they do is ConfigDialogProc's.

namespace {

// The widgets vector runs parallel to layout.controls, so one index serves both; the focus and key
// code depends on that. byId leaves out controls with id -1, and the overrides that take an id do
// nothing for one it lacks.
struct ConfigWindow : DialogControls {
    DialogTemplate layout;
    GtkWidget* window = nullptr;
    std::vector<GtkWidget*> widgets; // template order
    std::map<int32_t, GtkWidget*> byId;
    std::vector<std::string> comboItems;
    bool settingCheck = false; // a check set by the procedure is no click
    bool ended = false;

    void SetCheck(int32_t id, bool checked) override;
    void AddComboString(int32_t id, const char* text) override;
    int32_t SelectComboString(int32_t id, int32_t startAfter, const char* prefix) override;
    int32_t ComboSelection(int32_t id) override;
    void EndDialog(int32_t result) override;
};

ConfigWindow* dialog = nullptr;

void Send(uint32_t message, uintptr_t wParam) {
    ConfigDialogProc(*dialog, message, wParam, 0);
}

void ConfigWindow::SetCheck(int32_t id, bool checked) {
    if (!byId.count(id))
        return;
    // GTK emits "clicked" from inside the next call when the check changes. Without the flag
    // OnClicked would send the command, and the procedure would flip the setting it is just
    // showing, say fullscreen from true back to false.
    settingCheck = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(byId[id]), checked);
    settingCheck = false;
}

void ConfigWindow::AddComboString(int32_t id, const char* text) {
    if (!byId.count(id))
        return;
    // Kept in step with GTK's own list, so that an index found by FindComboPrefix is also the GTK
    // index. There is one list for the whole window, which suits a template with a single combo
    // box.
    comboItems.push_back(text);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(byId[id]), text);
}

int32_t ConfigWindow::SelectComboString(int32_t id, int32_t startAfter, const char* prefix) {
    if (!byId.count(id))
        return -1;
    const int32_t index = FindComboPrefix(comboItems, startAfter, prefix);
    if (index >= 0)
        gtk_combo_box_set_active(GTK_COMBO_BOX(byId[id]), index);
    return index;
}

int32_t ConfigWindow::ComboSelection(int32_t id) {
    if (!byId.count(id))
        return -1;
    return gtk_combo_box_get_active(GTK_COMBO_BOX(byId[id]));
}

// Hidden at once, so nothing of it stays on screen while the program goes on or ends.
void ConfigWindow::EndDialog(int32_t) {
    // A second call must not quit the loop again.
    if (ended)
        return;
    ended = true;
    gtk_widget_hide(window);
    // Quit calls endProgram right after this, so the loop may never run again to send the hide
    // request; the flush sends it now.
    gdk_display_flush(gtk_widget_get_display(window));
    gtk_main_quit();
}

// --- clicks ---

void OnClicked(GtkWidget* widget, gpointer id) {
    (void)widget;
    if (!dialog->settingCheck)
        Send(msgCommand, GPOINTER_TO_UINT(id));
}

// A changed selection reaches the procedure as the combo box's own notification, which it
// ignores: the resolution is read when "Go!" is pressed.
void OnComboChanged(GtkComboBox*, gpointer id) {
    // With the combo box's id 50 this makes 65536 + 50 = 65586, which matches no case in Command.
    // The signal also arrives while msgInitDialog is still being handled, because
    // SelectComboString changes the active item.
    constexpr uintptr_t selectionChanged = 1;
    Send(msgCommand, (selectionChanged << 16) | GPOINTER_TO_UINT(id));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    Send(msgClose, 0);
    // TRUE keeps GTK from destroying the window itself; DestroyWindow does that once the loop has
    // ended.
    return TRUE;
}

// --- keys ---

bool Focusable(const DialogControl& control) {
    // Texts and group boxes never take the focus, even if the template gives them a tab stop.
    return control.tabStop && control.kind != ControlKind::LeftText &&
           control.kind != ControlKind::CentredText && control.kind != ControlKind::GroupBox;
}

bool IsPushButton(const DialogControl& control) {
    return control.kind == ControlKind::DefPushButton || control.kind == ControlKind::PushButton;
}

// The template index of the control that holds the focus, or -1.
int32_t FocusIndex() {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
    if (!focus)
        return -1;
    // Inside a composite widget such as the combo box the focus sits on an inner child, hence the
    // ancestor test.
    for (size_t i = 0; i < dialog->widgets.size(); ++i)
        if (focus == dialog->widgets[i] || gtk_widget_is_ancestor(focus, dialog->widgets[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// Tab and Shift+Tab go round the tab stops in template order.
void MoveTab(int32_t step) {
    const auto count = static_cast<int32_t>(dialog->widgets.size());
    int32_t i = FocusIndex();
    // With no focus the start is chosen so that the first step lands on an end of the list: of 10
    // controls, Tab goes from 9 to 0 and Shift+Tab from 0 to 9.
    if (i < 0)
        i = step > 0 ? count - 1 : 0;
    for (int32_t n = 0; n < count; ++n) {
        // Adding count keeps the sum from going negative, as % would keep the minus sign: 0 - 1 +
        // 10 gives 9. After count steps the search is back where it began, so a template without
        // focusable controls ends the loop too.
        i = (i + step + count) % count;
        if (Focusable(dialog->layout.controls[i])) {
            gtk_widget_grab_focus(dialog->widgets[i]);
            return;
        }
    }
}

// The arrow keys go round the focusable controls of the focused control's group.
void MoveInGroup(int32_t step) {
    const std::vector<DialogControl>& controls = dialog->layout.controls;
    const int32_t focus = FocusIndex();
    if (focus < 0)
        return;
    // A group reaches from a control with the group flag to just before the next one that has it.
    // The walk back has no other stop, so the template must flag some control at or before the
    // focused one.
    int32_t first = focus;
    while (!controls[first].group)
        --first;
    int32_t last = focus;
    while (last + 1 < static_cast<int32_t>(controls.size()) && !controls[last + 1].group)
        ++last;
    const int32_t size = last - first + 1;
    int32_t i = focus;
    for (int32_t n = 0; n < size; ++n) {
        // Wraps within the group. With first 3 and size 3, Down from 5 gives 3 + (2 + 1 + 3) % 3 =
        // 3, and Up from 3 gives 3 + (0 - 1 + 3) % 3 = 5.
        i = first + (i - first + step + size) % size;
        if (Focusable(controls[i]) || IsPushButton(controls[i])) {
            gtk_widget_grab_focus(dialog->widgets[i]);
            return;
        }
    }
}

int32_t DefaultButtonId() {
    for (const DialogControl& control : dialog->layout.controls)
        if (control.kind == ControlKind::DefPushButton)
            return control.id;
    return idGo;
}

// Enter presses the focused push button, or else the default one.
void Enter() {
    // A focused check box or combo box is no push button, so Enter there sends the default
    // button's command and does not toggle or open anything.
    const int32_t focus = FocusIndex();
    if (focus >= 0 && IsPushButton(dialog->layout.controls[focus]))
        Send(msgCommand, static_cast<uintptr_t>(dialog->layout.controls[focus].id));
    else
        Send(msgCommand, static_cast<uintptr_t>(DefaultButtonId()));
}

bool ComboHasFocus() {
    const int32_t focus = FocusIndex();
    return focus >= 0 && dialog->layout.controls[focus].kind == ControlKind::ComboBox;
}

// Runs before the window's own key handling. TRUE ends the event here; FALSE lets GTK go on with
// it, which is how Space still works the focused control.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer) {
    const bool alt = (event->state & GDK_MOD1_MASK) != 0;
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        Enter();
        return TRUE;
    case GDK_KEY_Escape:
        // Command has no case for this id, so Escape is used up and the dialog stays open.
        Send(msgCommand, idPlatformCancel);
        return TRUE;
    case GDK_KEY_F4:
        if (!alt)
            return FALSE;
        Send(msgClose, 0);
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        // Shift+Tab usually arrives as its own key, ISO_Left_Tab, so either sign of it means
        // backwards.
        MoveTab((event->state & GDK_SHIFT_MASK) || event->keyval == GDK_KEY_ISO_Left_Tab ? -1 : 1);
        return TRUE;
    case GDK_KEY_Up:
    case GDK_KEY_Left:
    case GDK_KEY_Down:
    case GDK_KEY_Right:
        // The combo box steps through its items itself.
        if (ComboHasFocus())
            return FALSE;
        MoveInGroup(event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Left ? -1 : 1);
        return TRUE;
    default:
        return FALSE;
    }
}

// --- building ---

DialogBaseUnits MeasureBaseUnits(PangoFontDescription* font) {
    // The width is measured over all 52 letters and handed on undivided to BaseUnitsFromFont. The
    // height comes from the font's metrics, not from the layout.
    PangoContext* context = gdk_pango_context_get();
    pango_context_set_font_description(context, font);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    // Ascent and descent are added before rounding to whole pixels: 11.4 + 3.4 gives 15, while
    // rounding each first would give 14.
    const int fontHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                        pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    g_object_unref(context);
    return BaseUnitsFromFont(width, fontHeight);
}

// Compact controls, so that they fit the sizes the template gives them.
void ApplyStyle(const DialogTemplate& layout) {
    const std::string css =
        "* { font-family: \"" + layout.fontName +
        "\"; font-size: " + std::to_string(layout.fontPoints) +
        "pt; }\n"
        ".ostrel-config button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
        ".ostrel-config combobox button { padding: 0 2px 0 4px; }\n"
        // A drop-down list opens below the box, as a list.
        ".ostrel-config combobox { -GtkComboBox-appears-as-list: true; }\n"
        ".ostrel-config checkbutton { padding: 0; min-height: 0; }\n"
        ".ostrel-config check { min-width: 11px; min-height: 11px; margin: 0 4px 0 0; }\n"
        ".ostrel-config frame > border { border-radius: 0; }\n"
        ".ostrel-config frame > label { margin: 0 2px 0 5px; }\n"
        // The default button stands out by its darker border.
        ".ostrel-config button.default { border-color: #3c3c3c; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    // The provider belongs to the screen, so its font rule reaches every GTK widget of the
    // program. The other rules apply only below the ostrel-config class, which BuildWindow puts on
    // the window.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

GtkWidget* NewLabel(const DialogControl& control, float xalign) {
    GtkWidget* label = gtk_label_new(control.text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), xalign);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_NONE);
    return label;
}

GtkWidget* NewControl(const DialogControl& control) {
    // The id travels inside the pointer value itself, so nothing has to be allocated or freed. An
    // id of -1 would come back as 4294967295, which Command ignores.
    gpointer id = GUINT_TO_POINTER(static_cast<uint32_t>(control.id));
    GtkWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton:
        widget = gtk_button_new_with_label(control.text.c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), id);
        break;
    case ControlKind::AutoCheckBox:
        widget = gtk_check_button_new_with_label(control.text.c_str());
        // GTK flips the check by itself and Command flips the setting, so the two stay in step
        // only if msgInitDialog has made them equal first.
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), id);
        break;
    case ControlKind::ComboBox:
        widget = gtk_combo_box_text_new();
        g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), id);
        break;
    case ControlKind::LeftText:
        widget = NewLabel(control, 0);
        break;
    case ControlKind::CentredText:
        widget = NewLabel(control, 0.5f);
        break;
    case ControlKind::GroupBox:
        widget = gtk_frame_new(control.text.c_str());
        break;
    }
    // Keeps GTK's own focus handling in line with what MoveTab accepts.
    if (!Focusable(control))
        gtk_widget_set_can_focus(widget, FALSE);
    return widget;
}

// A drop-down list's height in the template is that of its opened list; closed it is as
// high as the toolkit makes it.
void PlaceControl(GtkFixed* fixed, GtkWidget* widget, const DialogControl& control,
                  DialogBaseUnits base) {
    const int width = DialogUnitsToPixelsX(control.width, base);
    const int height =
        control.kind == ControlKind::ComboBox ? -1 : DialogUnitsToPixelsY(control.height, base);
    // GTK takes this as a minimum: a control whose content needs more room grows past its template
    // size, which is why ApplyStyle cuts the paddings.
    gtk_widget_set_size_request(widget, width, height);
    gtk_fixed_put(fixed, widget, DialogUnitsToPixelsX(control.x, base),
                  DialogUnitsToPixelsY(control.y, base));
}

void BuildWindow(ConfigWindow& d) {
    const DialogTemplate& layout = d.layout;
    ApplyStyle(layout);
    // Must be the same font and size that ApplyStyle sets, or the pixel positions would not fit
    // the text drawn. Pango counts in 1024ths of a point, so 8 points are passed as 8192.
    PangoFontDescription* font = pango_font_description_from_string(layout.fontName.c_str());
    pango_font_description_set_size(font, layout.fontPoints * PANGO_SCALE);
    const DialogBaseUnits base = MeasureBaseUnits(font);
    pango_font_description_free(font);

    d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(d.window);
    gtk_style_context_add_class(gtk_widget_get_style_context(d.window), "ostrel-config");
    gtk_window_set_title(window, layout.caption.c_str());
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_move(window, DialogUnitsToPixelsX(layout.x, base),
                    DialogUnitsToPixelsY(layout.y, base));

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, DialogUnitsToPixelsX(layout.width, base),
                                DialogUnitsToPixelsY(layout.height, base));
    gtk_container_add(GTK_CONTAINER(window), fixed);
    for (const DialogControl& control : layout.controls) {
        GtkWidget* widget = NewControl(control);
        PlaceControl(GTK_FIXED(fixed), widget, control, base);
        // Every control is added, with or without an id, to keep the indexes equal to the
        // template's.
        d.widgets.push_back(widget);
        if (control.id != -1)
            d.byId[control.id] = widget;
        if (control.kind == ControlKind::DefPushButton) {
            // GTK accepts a default widget only if it can be one, so this comes first.
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(window, widget);
        }
    }
    g_signal_connect(d.window, "delete-event", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(d.window, "key-press-event", G_CALLBACK(OnKey), nullptr);
}

// Lets GTK finish with the window before anything else opens one.
void DestroyWindow(ConfigWindow& d) {
    gtk_widget_destroy(d.window);
    d.window = nullptr;
    // The main loop has ended by now, so the events left over from destroying the window are
    // handled here.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    gdk_display_sync(gdk_display_get_default());
}

} // namespace

// Go and Cancel both end in 0. For Cancel, Quit has already called endProgram, so the caller sees
// that 0 only when the function put there returns.
int32_t ShowConfigDialog() {
    // The program's number formats stay those of the C locale.
    gtk_disable_setlocale();
    // The locale call above has an effect only before GTK is initialised. Initialising fails, for
    // one, when there is no display to open.
    if (!gtk_init_check(nullptr, nullptr))
        return -1;
    ConfigWindow d;
    std::string error;
    if (!ParseDialogTemplate(ConfigDialogTemplateText(), d.layout, error)) {
        std::fprintf(stderr, "dialog template: %s\n", error.c_str());
        return -1;
    }
    dialog = &d;
    BuildWindow(d);
    // Sent once the widgets exist, since the procedure fills them through byId, and before the
    // window is shown, so that it appears with its checks and selection in place.
    Send(msgInitDialog, 0);
    // A modal frame: caption, system menu and close box, nothing to resize or minimise.
    gtk_widget_realize(d.window);
    // The GdkWindow exists only after realizing; setting its frame before showing spares a visible
    // change.
    GdkWindow* frame = gtk_widget_get_window(d.window);
    gdk_window_set_decorations(
        frame, GdkWMDecoration(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(frame, GdkWMFunction(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gtk_widget_show_all(d.window);
    // As the procedure sets no focus, no control has it until the user gives it one.
    gtk_window_set_focus(GTK_WINDOW(d.window), nullptr);
    gtk_window_present(GTK_WINDOW(d.window));
    // If the procedure has already ended the dialog, no later quit would come and the loop would
    // never return.
    if (!d.ended)
        gtk_main();
    DestroyWindow(d);
    // Cleared only now, because DestroyWindow still runs events whose handlers may use it.
    dialog = nullptr;
    return 0;
}
