// The fetch button's state, for the window and for tests that wait for a fetch to end.
#pragma once

// True from the press of the fetch button until its result has been applied.
[[nodiscard]] bool SitemapFetchInProgress();
