#pragma once

class TStart;

// Reports for the benchmarks in bench/, switched on by environment variables and written to
// standard error: MERKOS_STARTUP_REPORT prints the note count and resident memory once the
// notes are loaded ("startup-report notes=N rss-kb=K"); MERKOS_BENCH_REPORT prints the time
// from the hotkey until the new note is on the screen ("hotkey-report ms=T") and the moment a
// received network note is on the screen ("netnote-report shown-ns=N", steady clock). Without
// them nothing is connected.
void installBenchmarkHooks(TStart &mainForm);
