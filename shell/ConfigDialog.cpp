#include "shell/ConfigDialog.h"

// Placeholder until the dialog lands: the defaults stand.
int32_t ShowConfigDialog() {
    return 0;
}
