#include "request_writer.h"

#include "list_format.h"
#include "pin_format.h"

std::unique_ptr<RequestWriter_T> MakeRequestWriter(Format format) {
  switch (format) {
    case Format::kPins:
      return std::unique_ptr<RequestWriter_T>(new PinFormat_T());
    case Format::kList:
      break;
  }
  return std::unique_ptr<RequestWriter_T>(new ListFormat_T());
}
