// What each output of the bulletin is handed, in this order: the heading once, every listed
// caller in file order, the statistics once. Which callers and lines there are is decided
// before (bulletin_choice.h); an output only formats.
#pragma once

#include <string_view>

#include "common/report_colours.h"
#include "generator/caller_file.h"
#include "generator/speed_labels.h"
#include "generator/speed_tally.h"

struct BulletinHeading {
  std::string_view titleRow;  // as the reports show it, its centring spaces included
  const ReportColours* colours;
  bool safeAnsi = false;  // the ANSI report homes the cursor and ends with every attribute reset
  SpeedColumn speedColumn = {};  // the labels of the rows' speeds and the column's width
};

struct RowSink {
  virtual void Header(const BulletinHeading& heading) = 0;
  // Each output makes of the record what it shows, the reports straight from its bytes.
  virtual void Row(const CallerRecord& record) = 0;
  virtual void Statistics(const BulletinStatistics& statistics) = 0;

 protected:
  ~RowSink() = default;
};
