// What a node calculated on a worker thread posts to the message window and does to the program
// is kept, and shown and done on the main thread in the order one thread would have.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TNode;
class TProject;

// What a node calculated on a worker thread posts, kept for the calculation driver to post in the
// order one thread would have, and what it would have done to the program (announcing a node
// calculated or changed) as an action done there instead.
struct TCalcPost {
  std::string Text;
  TProject* Project = nullptr;
  TNode* Node = nullptr;
  std::string Category;
  bool Unique = false;
  std::function<void()> Action;  // done instead of a post when set
};
using TCalcPosts = std::vector<TCalcPost>;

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
// Posts them as ShowCalcMessage would have and does their actions, in order.
void PostCalcPosts(const TCalcPosts& posts);
