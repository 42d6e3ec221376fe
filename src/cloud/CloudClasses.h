#pragma once

// Registers the request and response records of the cloud service (and the sheet records they carry)
// with the JSON reader. Safe to call more than once.
void RegisterCloudClasses();
