/*
 * Drives the form reader for two callers that share one reading pass. ParseForms builds the stored
 * form with the search folders and routine lookup as links. ReadFormSymbols reads the same sources
 * with no links and finishes into identifiers and `set` values. In both, ReadSources collects
 * every source's values before any source's lines are read, and the first failing status ends the
 * run.
 */
#include "tools/builder/forms.h"

#include "tools/builder/form_finish.h"
#include "tools/builder/form_lines.h"
#include "tools/builder/form_words.h"

namespace velmora::builder {
namespace {

// Every source's `set` values first, since any source may use them, then
// every source's lines.
base::Status ReadSources(const std::vector<FormSource>& sources, const SourceLinks* links, FormValues& values,
                 std::vector<PendingWindow>& windows) {
  for (const FormSource& source : sources) {
    if (base::Status collected = values.Collect(source.path, source.text); !collected) return collected;
  }
  for (const FormSource& source : sources) {
    if (base::Status read = ReadLines(source, values, links, windows); !read) return read;
  }
  return base::Status::Ok();
}

}  // namespace

base::Result<form::Form> ParseForms(const std::vector<FormSource>& sources,
                                     const std::vector<std::string>& searchFolders, const RoutineLookup& routines) {
  const SourceLinks links{searchFolders, routines};
  FormValues values;
  std::vector<PendingWindow> windows;
  if (base::Status read = ReadSources(sources, &links, values, windows); !read) {
    return base::Result<form::Form>::Fail(read.error);
  }
  return FinishForm(std::move(windows));
}

base::Result<FormSymbols> ReadFormSymbols(const std::vector<FormSource>& sources) {
  FormValues values;
  std::vector<PendingWindow> windows;
  // With no links, the lines are read without search folders or a routine lookup.
  if (base::Status read = ReadSources(sources, nullptr, values, windows); !read) {
    return base::Result<FormSymbols>::Fail(read.error);
  }
  return FinishSymbols(windows, values);
}

}  // namespace velmora::builder
