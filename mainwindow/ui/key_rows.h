#pragma once
// The rows of the main window's keyboard command table, each with the command it runs. Every subsystem
// lists the rows of its own commands in its ui folder, beside those commands; the window gathers the
// conditions of the moment, finds the row of the key (FindKeyCommand) and runs its command. A new key
// command is its row in its subsystem's list and its body: nothing else changes.
//
// The table stays data: a row names the message kind (mainwindow/key_commands.h), the scan code, the
// condition, the key as the user reads it and the command.

#include "mainwindow/key_commands.h"

#include <optional>
#include <span>

namespace calidarix {

class TCalidarix;

// What a command needs of its key beyond its row.
struct TKeyPress {
  bool Ctrl = false; // the window's Ctrl (the Ctrl the rows are chosen by)
  bool Alt = false;  // the Alt key held with the key
};

using KeyCommandFn = void (*)(TCalidarix &window, const TKeyPress &press);

struct KeyCommandRow {
  KeyTable table;
  std::uint8_t scan;
  KeyWhen when;
  const char *key; // the key as the user reads it: "Esc", "Alt+4", "Ctrl+R" ...
  KeyCommandFn command;
};

// Each subsystem's rows, in any order (the table orders them).
std::span<const KeyCommandRow> MainWindowKeyRows();  // mainwindow/ui/main_window_key_rows.cpp
std::span<const KeyCommandRow> AnalysisKeyRows();    // analysis/ui/analysis_key_rows.cpp
std::span<const KeyCommandRow> AcquisitionKeyRows(); // acquisition/ui/acquisition_key_rows.cpp
std::span<const KeyCommandRow> HeadKeyRows();        // head/ui/head_key_rows.cpp

// Every row of the three tables in the order they are tried: key-downs without Alt first, then with Alt,
// then key-ups; by scan code; the rows of one key by their condition (KeyWhenRank), Always last.
std::span<const KeyCommandRow> KeyCommandRows();

// The row a key chooses: the first row of that table and scan code (KeyTableScan) whose condition holds.
// nullopt: the key has no command now.
std::optional<KeyCommandRow> FindKeyCommand(KeyTable table, ScanCode scanCode,
                                            const KeyConditions &conditions);

} // namespace calidarix
