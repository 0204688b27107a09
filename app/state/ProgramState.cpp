/*
 * Defines the shared credit-line counters, all starting at zero; ReleaseGlobals swaps in an empty
 * TextArray.
 */
#include "app/state/ProgramState.h"

TextArray CreditLines;
int32_t LineCount = 0;
int32_t CurrentLine = 0;
int32_t TypedBytes = 0;
int32_t LineBytes = 0;

void ReleaseGlobals() { CreditLines = TextArray(); }
