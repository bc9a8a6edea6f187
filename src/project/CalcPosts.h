// What a node calculated on a worker thread posts to the message window and does to the program
// is kept, and shown and done on the main thread in the order one thread would have.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TNode;
class TProject;

// What a node calculated on a worker thread posts, kept for the calculation driver to post in the
// order one thread would have, and what it would have done to the program (announcing a node
// calculated or changed) as an action done there instead. A run over threads holds every node's
// posts until its workers stop, so a node's are packed in one block: each message's text and
// fields, and each of the node's own actions as a plain function and its arguments.
class TCalcPosts {
public:
  // An action on a node, with a few bits of arguments, done on the main thread.
  using TNodeAction = void (*)(TNode& node, unsigned arguments);

  TCalcPosts() = default;
  TCalcPosts(TCalcPosts&& other) noexcept;
  TCalcPosts& operator=(TCalcPosts&& other) noexcept;
  ~TCalcPosts();
  TCalcPosts(const TCalcPosts&) = delete;
  TCalcPosts& operator=(const TCalcPosts&) = delete;

  // Keeps a message as ShowCalcMessage would have posted it.
  void AddMessage(const std::string& text, TProject* project, TNode* node,
                  const std::string& category, bool unique);
  void AddAction(TNodeAction action, TNode& node, unsigned arguments);
  void AddAction(std::function<void()> action);
  // Gives back the room kept for more posts once no more are coming.
  void Seal();
  // Posts the messages as ShowCalcMessage would have and does the actions, in order.
  void Post() const;
  // How many posts and actions are kept; how many of them are messages.
  std::size_t size() const;
  std::size_t MessageCount() const;
  bool empty() const { return FBlock == nullptr; }

private:
  // Makes room for a post of that many bytes at the block's end and counts it used.
  char* Grow(std::size_t size);
  // The block: the bytes used and allocated (a header of two sizes), then the posts; null while
  // none are kept. An action other than a node's own (seldom: a units warning) is kept as a
  // pointer to a function object of its own, deleted with the block.
  char* FBlock = nullptr;
};

// While the object lives, ShowCalcMessage on this thread appends to posts and shows nothing.
class TCalcPostDeferral {
public:
  explicit TCalcPostDeferral(TCalcPosts& posts);
  ~TCalcPostDeferral();
  TCalcPostDeferral(const TCalcPostDeferral&) = delete;
  TCalcPostDeferral& operator=(const TCalcPostDeferral&) = delete;

private:
  TCalcPosts* FOuter;
};
// Whether this thread's posts are being kept (the program's sounds wait for them too).
bool CalcPostsDeferred();
// Keeps the action among this thread's posts; false (nothing kept) when they are not being kept.
bool DeferCalcAction(std::function<void()> action);
bool DeferCalcAction(TCalcPosts::TNodeAction action, TNode& node, unsigned arguments);
// Posts them as ShowCalcMessage would have and does their actions, in order.
void PostCalcPosts(const TCalcPosts& posts);
