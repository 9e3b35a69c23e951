#pragma once
// The analysis engine of the report window's builds: a fresh TMazObj for the
// report kinds that make their own (freed by the build), and the reload of
// the caller's engine for the ITP report (its athlete, all exercises, data
// kind "S", its macrocycle, last week included). Installed once; later calls
// leave the installed functions alone.

void InstallReportEngine();
