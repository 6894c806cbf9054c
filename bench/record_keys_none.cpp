// The Windows build of the benchmark runs under wine without the recording rows.

#include "record_keys.h"

void PressRecordKeys(bool) {}

bool CanPressRecordKeys()
{
    return false;
}
