// A node's kept posts packed in one block of bytes: a kind, then the post's fields, then its
// texts.
#include "project/CalcPosts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "project/Mesg.h"

namespace {

enum class TPostKind : unsigned char { Message, NodeAction, Action };

using TKeptAction = std::function<void()>*;

// The block's header: bytes used and allocated, the header included.
constexpr std::size_t HeaderSize = 2 * sizeof(std::size_t);
// A node posts a few lines: the first block holds them without growing (each growth takes the
// heap's lock, which threads calculating side by side queue for). Sealing gives back the rest.
constexpr std::size_t FirstBlockSize = 512;

std::size_t Used(const char* block) {
  std::size_t used;
  std::memcpy(&used, block, sizeof used);
  return used;
}

std::size_t Allocated(const char* block) {
  std::size_t allocated;
  std::memcpy(&allocated, block + sizeof(std::size_t), sizeof allocated);
  return allocated;
}

void SetSizes(char* block, std::size_t used, std::size_t allocated) {
  std::memcpy(block, &used, sizeof used);
  std::memcpy(block + sizeof(std::size_t), &allocated, sizeof allocated);
}

// Reads a block from its first post, field by field, as it was put; an empty one for none.
class TReader {
public:
  explicit TReader(const char* block)
      : FAt(block ? block + HeaderSize : nullptr), FEnd(block ? block + Used(block) : nullptr) {}
  bool AtEnd() const { return FAt == FEnd; }

  template <typename T>
  T Take() {
    T value;
    std::memcpy(&value, FAt, sizeof value);
    FAt += sizeof value;
    return value;
  }

  std::string TakeText() {
    const auto size = Take<std::size_t>();
    std::string text(FAt, size);
    FAt += size;
    return text;
  }

  void Skip(std::size_t size) { FAt += size; }
  void SkipText() { Skip(Take<std::size_t>()); }

  // Steps over the post whose kind was just taken.
  void SkipPost(TPostKind kind) {
    switch (kind) {
      case TPostKind::Message:
        Skip(sizeof(TProject*) + sizeof(TNode*) + sizeof(bool));
        SkipText();
        SkipText();
        break;
      case TPostKind::NodeAction:
        Skip(sizeof(TCalcPosts::TNodeAction) + sizeof(TNode*) + sizeof(unsigned));
        break;
      case TPostKind::Action:
        Skip(sizeof(TKeptAction));
        break;
    }
  }

private:
  const char* FAt;
  const char* FEnd;
};

// Counts the posts of the kinds asked for.
template <typename Counted>
std::size_t CountPosts(const char* block, Counted counted) {
  std::size_t count = 0;
  for (TReader reader(block); !reader.AtEnd();) {
    const auto kind = reader.Take<TPostKind>();
    if (counted(kind)) ++count;
    reader.SkipPost(kind);
  }
  return count;
}

}  // namespace

TCalcPosts::TCalcPosts(TCalcPosts&& other) noexcept
    : FBlock(std::exchange(other.FBlock, nullptr)) {}

TCalcPosts& TCalcPosts::operator=(TCalcPosts&& other) noexcept {
  if (this != &other) {
    TCalcPosts released(std::move(*this));
    FBlock = std::exchange(other.FBlock, nullptr);
  }
  return *this;
}

TCalcPosts::~TCalcPosts() {
  for (TReader reader(FBlock); !reader.AtEnd();) {
    const auto kind = reader.Take<TPostKind>();
    if (kind == TPostKind::Action)
      delete reader.Take<TKeptAction>();
    else
      reader.SkipPost(kind);
  }
  std::free(FBlock);
}

char* TCalcPosts::Grow(std::size_t size) {
  const std::size_t used = FBlock ? Used(FBlock) : HeaderSize;
  std::size_t allocated = FBlock ? Allocated(FBlock) : 0;
  if (used + size > allocated) {
    allocated = std::max({2 * allocated, used + size, FirstBlockSize});
    char* grown = static_cast<char*>(std::realloc(FBlock, allocated));
    if (!grown) throw std::bad_alloc();
    FBlock = grown;
  }
  SetSizes(FBlock, used + size, allocated);
  return FBlock + used;
}

namespace {

// Writes a post's fields into the room made for the whole post, so that a failure to make room
// never leaves part of a post in the block.
class TWriter {
public:
  explicit TWriter(char* at) : FAt(at) {}

  template <typename T>
  TWriter& Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(FAt, &value, sizeof value);
    FAt += sizeof value;
    return *this;
  }

  TWriter& PutText(const std::string& text) {
    Put(text.size());
    std::memcpy(FAt, text.data(), text.size());
    FAt += text.size();
    return *this;
  }

private:
  char* FAt;
};

}  // namespace

void TCalcPosts::AddMessage(const std::string& text, TProject* project, TNode* node,
                            const std::string& category, bool unique) {
  const std::size_t size = sizeof(TPostKind) + sizeof project + sizeof node + sizeof unique +
                           2 * sizeof(std::size_t) + category.size() + text.size();
  TWriter(Grow(size))
      .Put(TPostKind::Message)
      .Put(project)
      .Put(node)
      .Put(unique)
      .PutText(category)
      .PutText(text);
}

void TCalcPosts::AddAction(TNodeAction action, TNode& node, unsigned arguments) {
  TNode* const target = &node;
  const std::size_t size = sizeof(TPostKind) + sizeof action + sizeof target + sizeof arguments;
  TWriter(Grow(size)).Put(TPostKind::NodeAction).Put(action).Put(target).Put(arguments);
}

void TCalcPosts::AddAction(std::function<void()> action) {
  auto kept = std::make_unique<std::function<void()>>(std::move(action));
  const TKeptAction pointer = kept.get();
  TWriter(Grow(sizeof(TPostKind) + sizeof pointer)).Put(TPostKind::Action).Put(pointer);
  kept.release();
}

void TCalcPosts::Seal() {
  if (!FBlock || Used(FBlock) == Allocated(FBlock)) return;
  const std::size_t used = Used(FBlock);
  if (char* fitted = static_cast<char*>(std::realloc(FBlock, used))) {
    FBlock = fitted;
    SetSizes(FBlock, used, used);
  }
}

void TCalcPosts::Post() const {
  for (TReader reader(FBlock); !reader.AtEnd();) {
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
        (*reader.Take<TKeptAction>())();
        break;
    }
  }
}

std::size_t TCalcPosts::size() const {
  return CountPosts(FBlock, [](TPostKind) { return true; });
}

std::size_t TCalcPosts::MessageCount() const {
  return CountPosts(FBlock, [](TPostKind kind) { return kind == TPostKind::Message; });
}

void PostCalcPosts(const TCalcPosts& posts) { posts.Post(); }
