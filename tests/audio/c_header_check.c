/* Compiles the public header as C, as a C program would include it. */
#include "platform/audio/vantrel.h"

int32_t vantrel_version_seen_from_c(void) {
    return VANTREL_GetVersion();
}
