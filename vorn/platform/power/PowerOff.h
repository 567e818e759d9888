#pragma once

#include <string>

/// The devices that must be shut down before the power goes. The hard disk takes the network adaptor with it.
enum PowerOffDevice : int { kPowerOffHardDisk = 1, kPowerOffNetworkAdaptor = 2 };

/// From now on the power button wakes an urgent thread, which shuts the devices down and then switches off.
void InstallPowerOffHandler(int devices);

/// Creates, formats and mounts the hard disk's "_tmp" partition: 0, or -1 after a line on the console.
int HddCreateTmpPartition();
/// A count of 512-byte sectors in KB, MB or GB, rounded down.
std::string HddFormatSize(int sectors);
