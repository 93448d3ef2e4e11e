#pragma once
// The error of every reader behind `io::open`.

#include <string>
#include <variant>

namespace plandrix::io {

struct IoError {
  struct Message {
    std::string text;
  };
  struct UnsupportedFileType {
    std::string ext;  // lower-cased extension
  };
  std::variant<Message, UnsupportedFileType> kind;

  static IoError message_of(std::string text) { return IoError{Message{std::move(text)}}; }
  static IoError unsupported(std::string ext) { return IoError{UnsupportedFileType{std::move(ext)}}; }

  // The text shown to the user.
  std::string message() const {
    if (const auto* m = std::get_if<Message>(&kind)) return m->text;
    return "unsupported file type `" + std::get<UnsupportedFileType>(kind).ext + "`";
  }
};

}  // namespace plandrix::io
