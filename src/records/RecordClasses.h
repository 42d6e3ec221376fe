#pragma once

// Registers the sheet records and the pen style with the JSON reader. Safe to call more than once.
void RegisterRecordClasses();
void UnregisterRecordClasses();
