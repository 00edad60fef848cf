// The history chart: its window class, its painting (into a bitmap first, so a size
// change never shows it half drawn) and a click on a day's column.
#include "ui/HistoryChart_win.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/UniqueHandle.h"
#include "base/WinHandles_win.h"
#include "base/Encoding.h"
#include "ui/HistoryTable.h"
#include "ui/OwnedWindowProc_win.h"

namespace {

constexpr wchar_t kClassName[] = L"QuenloHistoryChart";

void DeleteMemoryDc(HDC dc) { ::DeleteDC(dc); }
using UniqueMemoryDc = UniqueHandle<HDC, DeleteMemoryDc>;

// An object selected into a device context for the scope, the one before put back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? ::SelectObject(dc, object) : nullptr) {}
  ~Selected() {
    if (old_) ::SelectObject(dc_, old_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// share / 100 of the way from a to b.
COLORREF Mix(COLORREF a, COLORREF b, int share) {
  auto part = [share](int x, int y) { return (x * (100 - share) + y * share) / 100; };
  return RGB(part(GetRValue(a), GetRValue(b)), part(GetGValue(a), GetGValue(b)), part(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const layout::Rect& r, COLORREF colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const UniqueGdiObj brush(::CreateSolidBrush(colour));
  const RECT box{r.left, r.top, r.right, r.bottom};
  ::FillRect(dc, &box, static_cast<HBRUSH>(brush.get()));
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void DrawLine(HDC dc, const std::wstring& text, layout::Rect r, UINT format) {
  RECT box{r.left, r.top, r.right, r.bottom};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE | DT_NOPREFIX);
}

std::wstring Wide(std::string_view text) { return Utf16FromGbk(text); }

// The title's left part: the selected day's figures, or the scale of the bars.
std::wstring LeftTitle(const history::ChartDays& days, std::optional<int> selected, int mostPushed) {
  if (selected) {
    const history::ChartDay& day = days[static_cast<std::size_t>(*selected)];
    Text text = history::DateText(day.date) + "：提交成功 " + std::to_string(day.pushed) + " 条，";
    text += day.remain ? "剩余额度 " + std::to_string(*day.remain) : Text("剩余额度未知");
    return Wide(text);
  }
  if (mostPushed <= 0) return Wide("最近 30 天没有提交成功的网址");
  return Wide("每天提交成功的条数（最多 " + std::to_string(mostPushed) + " 条）");
}

// The title's right part: the quota left as the latest day that knew it said.
std::wstring RightTitle(const history::ChartDays& days) {
  for (auto day = days.rbegin(); day != days.rend(); ++day) {
    if (day->remain) return Wide("剩余额度（最近 " + std::to_string(*day->remain) + "）");
  }
  return Wide("剩余额度（无记录）");
}

struct MonthLabel {
  int column;
  int left;
};

// Where the months are named: under each month's first day, and under the first column
// unless a month's first day follows too closely for both names to fit.
std::vector<MonthLabel> MonthLabels(const history::ChartDays& days, const history::ChartGeometry& chart,
                                    int labelWidth) {
  std::vector<MonthLabel> labels;
  for (int column = 1; column < kHistoryDays; ++column) {
    if (days[static_cast<std::size_t>(column)].date.day == 1) {
      labels.push_back({column, history::ColumnRect(chart, column).left});
    }
  }
  const int first = history::ColumnRect(chart, 0).left;
  if (labels.empty() || labels.front().left - first >= labelWidth) labels.insert(labels.begin(), {0, first});
  return labels;
}

}  // namespace

bool HistoryChart::Create(HWND parent, int id, const RECT& rect) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;  // every size change draws it whole
  wc.lpfnWndProc = &HistoryChart::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  ::RegisterClassExW(&wc);  // a second chart finds the class registered
  return ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                           this) != nullptr;
}

void HistoryChart::SetDpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void HistoryChart::ShowDays(const history::ChartDays& days) {
  days_ = days;
  selected_.reset();
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

void HistoryChart::Select(const std::optional<HistoryDate>& day) {
  const std::optional<int> column = day ? history::ColumnOf(days_, *day) : std::nullopt;
  if (column == selected_) return;
  selected_ = column;
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK HistoryChart::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return OwnedWindowProc(hwnd, msg, wParam, lParam, &HistoryChart::hwnd_, &HistoryChart::HandleMessage);
}

LRESULT HistoryChart::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT: {
      RECT client{};
      ::GetClientRect(hwnd_, &client);
      Draw(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the painting covers every pixel
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) ::InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_LBUTTONDOWN:
      OnClick(GET_X_LPARAM(lParam));
      return 0;
    default:
      return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

void HistoryChart::Paint() {
  PAINTSTRUCT paint{};
  const HDC target = ::BeginPaint(hwnd_, &paint);
  if (!target) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const UniqueMemoryDc memory(::CreateCompatibleDC(target));
  const UniqueGdiObj bitmap(memory ? ::CreateCompatibleBitmap(target, client.right, client.bottom) : nullptr);
  if (bitmap) {
    const Selected into(memory.get(), bitmap.get());
    Draw(memory.get(), client);
    ::BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  } else {
    Draw(target, client);  // no memory for the bitmap: straight onto the screen
  }
  ::EndPaint(hwnd_, &paint);
}

void HistoryChart::Draw(HDC dc, const RECT& client) const {
  // The parent's colours for a label: the skin's when the parent is skinned.
  const HWND parent = ::GetParent(hwnd_);
  const auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  LOGBRUSH logBrush{};
  const COLORREF back = brush && ::GetObjectW(brush, sizeof logBrush, &logBrush) == sizeof logBrush
                            ? logBrush.lbColor
                            : ::GetSysColor(COLOR_BTNFACE);
  const COLORREF ink = ::GetTextColor(dc);
  Fill(dc, {0, 0, client.right, client.bottom}, back);

  const Selected font(dc, font_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ink);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int dpi = dpi_;
  auto s = [dpi](int value) { return layout::Scale(value, dpi); };
  const history::ChartGeometry chart = history::LayOutChart({client.right, client.bottom}, dpi, metrics.tmHeight);

  int mostPushed = 0;
  long long mostRemain = 0;
  for (const history::ChartDay& day : days_) {
    mostPushed = std::max(mostPushed, day.pushed);
    if (day.remain) mostRemain = std::max(mostRemain, *day.remain);
  }

  // The selected day's column, lightly, behind its bar and marker.
  if (selected_) {
    const layout::Rect column = history::ColumnRect(chart, *selected_);
    Fill(dc, {column.left, chart.quota.top, column.right, chart.bars.bottom}, Mix(back, kBarColour, 18));
  }
  // The base line, then the bars on it.
  Fill(dc, {chart.bars.left, chart.bars.bottom, chart.bars.right, chart.bars.bottom + std::max(1, s(1))},
       Mix(ink, back, 55));
  for (int column = 0; column < kHistoryDays; ++column) {
    Fill(dc, history::BarRect(chart, column, days_[static_cast<std::size_t>(column)].pushed, mostPushed), kBarColour);
  }

  // The quota left: a line through the days that knew it, a marker on each.
  std::vector<POINT> points;
  for (int column = 0; column < kHistoryDays; ++column) {
    const history::ChartDay& day = days_[static_cast<std::size_t>(column)];
    if (!day.remain) continue;
    const layout::Rect r = history::ColumnRect(chart, column);
    points.push_back({(r.left + r.right) / 2, history::QuotaY(chart, *day.remain, mostRemain)});
  }
  if (points.size() > 1) {
    const UniqueGdiObj pen(::CreatePen(PS_SOLID, std::max(1, s(2)), kQuotaColour));
    const Selected withPen(dc, pen.get());
    ::Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
  const int half = std::max(2, s(3));
  for (const POINT& p : points) Fill(dc, {p.x - half, p.y - half, p.x + half + 1, p.y + half + 1}, kQuotaColour);

  // The title: the right part whole, the left in what is left of the line.
  const std::wstring right = RightTitle(days_);
  const int rightWidth = TextWidth(dc, right);
  DrawLine(dc, right, chart.title, DT_RIGHT);
  layout::Rect leftPart = chart.title;
  leftPart.right = std::max(leftPart.left, chart.title.right - rightWidth - s(12));
  DrawLine(dc, LeftTitle(days_, selected_, mostPushed), leftPart, DT_LEFT | DT_END_ELLIPSIS);

  // The days of the month, as many as fit, counted back from today.
  const int step = history::DayLabelStep(chart, TextWidth(dc, L"30") + s(4));
  for (int column = kHistoryDays - 1; column >= 0; column -= step) {
    const layout::Rect r = history::ColumnRect(chart, column);
    const int middle = (r.left + r.right) / 2;
    const int reach = chart.bars.width();
    DrawLine(dc, std::to_wstring(days_[static_cast<std::size_t>(column)].date.day),
             {middle - reach, chart.dayRow.top, middle + reach, chart.dayRow.bottom}, DT_CENTER | DT_NOCLIP);
  }
  // The months: with the year at the first named and at each January.
  const int monthWidth = TextWidth(dc, Wide("2000年12月")) + s(8);
  bool first = true;
  for (const MonthLabel& label : MonthLabels(days_, chart, monthWidth)) {
    const HistoryDate& date = days_[static_cast<std::size_t>(label.column)].date;
    Text text = std::to_string(date.month) + "月";
    if (first || date.month == 1) text = std::to_string(date.year) + "年" + text;
    first = false;
    DrawLine(dc, Wide(text), {label.left, chart.monthRow.top, chart.monthRow.right, chart.monthRow.bottom},
             DT_LEFT);
  }
}

void HistoryChart::OnClick(int x) {
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  const HDC dc = ::GetDC(hwnd_);
  TEXTMETRICW metrics{};
  if (dc) {
    {
      const Selected font(dc, font_);
      ::GetTextMetricsW(dc, &metrics);
    }
    ::ReleaseDC(hwnd_, dc);
  }
  const history::ChartGeometry chart = history::LayOutChart({client.right, client.bottom}, dpi_, metrics.tmHeight);
  for (int column = 0; column < kHistoryDays; ++column) {
    const layout::Rect r = history::ColumnRect(chart, column);
    if (x < r.left || x >= r.right) continue;
    clicked_ = days_[static_cast<std::size_t>(column)].date;
    const HWND parent = ::GetParent(hwnd_);
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd_), kDayClicked),
                   reinterpret_cast<LPARAM>(hwnd_));
    return;
  }
}
