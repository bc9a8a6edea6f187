// A node's kept posts packed in one block of bytes: a kind, then the post's fields, then its
// texts.
#include "project/CalcPosts.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "project/Mesg.h"

namespace {

enum class TPostKind : unsigned char { Message, NodeAction, Action };

template <typename T>
void Put(std::vector<char>& bytes, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  const char* from = reinterpret_cast<const char*>(&value);
  bytes.insert(bytes.end(), from, from + sizeof value);
}

void PutText(std::vector<char>& bytes, const std::string& text) {
  Put(bytes, static_cast<std::uint32_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// Reads the block from its start, field by field, as it was put.
class TReader {
public:
  explicit TReader(const std::vector<char>& bytes) : FAt(bytes.data()), FEnd(bytes.data() + bytes.size()) {}
  bool AtEnd() const { return FAt == FEnd; }

  template <typename T>
  T Take() {
    T value;
    std::memcpy(&value, FAt, sizeof value);
    FAt += sizeof value;
    return value;
  }

  std::string TakeText() {
    const auto size = Take<std::uint32_t>();
    std::string text(FAt, size);
    FAt += size;
    return text;
  }

  void Skip(std::size_t size) { FAt += size; }
  void SkipText() { Skip(Take<std::uint32_t>()); }

private:
  const char* FAt;
  const char* FEnd;
};

}  // namespace

void TCalcPosts::AddMessage(const std::string& text, TProject* project, TNode* node,
                            const std::string& category, bool unique) {
  Put(FBytes, TPostKind::Message);
  Put(FBytes, project);
  Put(FBytes, node);
  Put(FBytes, unique);
  PutText(FBytes, category);
  PutText(FBytes, text);
}

void TCalcPosts::AddAction(TNodeAction action, TNode& node, unsigned arguments) {
  Put(FBytes, TPostKind::NodeAction);
  Put(FBytes, action);
  Put(FBytes, &node);
  Put(FBytes, arguments);
}

void TCalcPosts::AddAction(std::function<void()> action) {
  if (!FActions) FActions = std::make_unique<std::vector<std::function<void()>>>();
  Put(FBytes, TPostKind::Action);
  Put(FBytes, static_cast<std::uint32_t>(FActions->size()));
  FActions->push_back(std::move(action));
}

void TCalcPosts::Seal() { FBytes.shrink_to_fit(); }

void TCalcPosts::Post() const {
  for (TReader reader(FBytes); !reader.AtEnd();) {
    switch (reader.Take<TPostKind>()) {
      case TPostKind::Message: {
        auto* project = reader.Take<TProject*>();
        auto* node = reader.Take<TNode*>();
        const bool unique = reader.Take<bool>();
        const std::string category = reader.TakeText();
        const std::string text = reader.TakeText();
        MessageLog().Post(text, project, node, category, unique);
        break;
      }
      case TPostKind::NodeAction: {
        const auto action = reader.Take<TNodeAction>();
        TNode& node = *reader.Take<TNode*>();
        action(node, reader.Take<unsigned>());
        break;
      }
      case TPostKind::Action:
        (*FActions)[reader.Take<std::uint32_t>()]();
        break;
    }
  }
}

namespace {

// Counts the posts of the kinds asked for.
template <typename Counted>
std::size_t CountPosts(const std::vector<char>& bytes, Counted counted) {
  std::size_t count = 0;
  for (TReader reader(bytes); !reader.AtEnd();) {
    const auto kind = reader.Take<TPostKind>();
    if (counted(kind)) ++count;
    switch (kind) {
      case TPostKind::Message:
        reader.Skip(sizeof(TProject*) + sizeof(TNode*) + sizeof(bool));
        reader.SkipText();
        reader.SkipText();
        break;
      case TPostKind::NodeAction:
        reader.Skip(sizeof(TCalcPosts::TNodeAction) + sizeof(TNode*) + sizeof(unsigned));
        break;
      case TPostKind::Action:
        reader.Skip(sizeof(std::uint32_t));
        break;
    }
  }
  return count;
}

}  // namespace

std::size_t TCalcPosts::size() const {
  return CountPosts(FBytes, [](TPostKind) { return true; });
}

std::size_t TCalcPosts::MessageCount() const {
  return CountPosts(FBytes, [](TPostKind kind) { return kind == TPostKind::Message; });
}

void PostCalcPosts(const TCalcPosts& posts) { posts.Post(); }
