// The retry rule, from the worker's own status texts.
#include "app/RetryRule.h"

#include "submit/BatchReport.h"
#include "submit/IndexNowReport.h"

bool RowNeedsNoRetry(std::string_view returned) { return ReadsAccepted(returned) || returned == kTextRepeated; }

bool RowLeftForIndexNow(const ResultRow& row) {
  if (!row.indexNow.empty()) {
    return row.indexNow != kTextIndexNowSubmitted && row.indexNow != kTextIndexNowReceived &&
           row.indexNow != kTextIndexNowAlreadySubmitted;
  }
  return row.validation == kTextValid || RowNeedsNoRetry(row.returned);
}
