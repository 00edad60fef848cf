// The URLs still to be pushed (or still to be submitted through IndexNow), as a text the
// drop import reads back row for row.
#pragma once

#include <span>
#include <string>

#include "ui/ResultRows.h"

// Column 0 of every row with a URL whose column 2 the test does not count as done, in
// list order, each followed by CR LF.
[[nodiscard]] std::string UnsuccessfulUrlText(std::span<const ResultRow> rows, const RowSucceededTest& succeeded);
// Whether at least one such row is left (the menu greys its item otherwise).
[[nodiscard]] bool HasUnsuccessfulRow(std::span<const ResultRow> rows, const RowSucceededTest& succeeded);
// Column 0 of every row with a URL that the test picks, in list order, each followed
// by CR LF.
[[nodiscard]] std::string UrlTextOf(std::span<const ResultRow> rows, const RowTest& picked);
