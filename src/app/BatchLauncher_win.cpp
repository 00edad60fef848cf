// The start button: store the endpoint, then queue every row for the submission thread.
#include "app/BatchLauncher.h"

#include "base/Settings.h"
#include "submit/Submissions.h"
#include "ui/MainWindow_win.h"
#include "ui/UrlList.h"

// Returns at once: the rows are handled one at a time by the submission thread, while
// the main thread goes on handling the window.
void BatchLauncher() {
  MainWindow* window = MainWindow::Current();
  WriteSetting(kKeyApiUrl, window ? window->EndpointText() : Text());
  QueueRows(UrlList::RowCount());
}
