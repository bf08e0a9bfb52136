#include "request_writer.h"

#include "list_format.h"
#include "pin_format.h"
#include "xlsx_format.h"

std::unique_ptr<RequestWriter_T> MakeRequestWriter(Format format,
                                                   const WriterContext_T& context) {
  switch (format) {
    case Format::kPins:
      return std::unique_ptr<RequestWriter_T>(new PinFormat_T());
    case Format::kXlsx:
      return std::unique_ptr<RequestWriter_T>(new XlsxFormat_T(context));
    case Format::kList:
      break;
  }
  return std::unique_ptr<RequestWriter_T>(new ListFormat_T());
}
