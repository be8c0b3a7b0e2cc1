// The display's system metrics that programs ask for. The icon size is a
// device setting: DWORDs "IconWidth" and "IconHeight" under HKEY_LOCAL_MACHINE
// "Software\Velora\Device\SystemMetrics", 32 when absent or not above 0.
// Read again only once the registry has changed since the last read.
#pragma once

inline constexpr char16_t kSystemMetricsKey[] = u"Software\\Velora\\Device\\SystemMetrics";

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// 0 for a metric the phone does not have.
int GetSystemMetrics(int index);
