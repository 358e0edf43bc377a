// DOS character devices opened by name.
//
// GCP, the graphics hard-copy device, exists when PC98_GCP names a directory: each command
// written to it is logged there (GCP.LOG: the bytes of the command, then a line end) and the
// rectangle it names is rendered as GCPnnnn.PNG (black where the colour is not 0; L twice the
// screen size, S the screen size). Any other name is a host file that counts as a device when
// it is a terminal or other character device (a plain file named GCP is no device). A run
// that asked for GCP and found none says why at its end, in one line on standard error:
// "pc98: no hard-copy device is set (PC98_GCP): no hard copy was made" (or that PC98_GCP
// names no directory).
#pragma once
#include <cstdio>

namespace platform {

class Devices {
public:
    virtual ~Devices() = default;
    // 1 when name opens for writing without being created and is a character device, else 0.
    virtual int isdevice(const char* name) = 0;
    // Opens the device for writing as a text stream; nullptr on failure. fclose of the stream
    // hands the command over and fails (EOF) when the device could not take it.
    virtual FILE* open(const char* name) = 0;
};

// The devices every library uses: the host's unless a test installed its own.
Devices& devices();
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setdevices(Devices* d);

}  // namespace platform
