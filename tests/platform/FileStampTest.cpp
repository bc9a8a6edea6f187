// Tests of the content hash a file's stamp keeps: contents that differ anywhere, in the whole
// words it hashes a step at a time or in the bytes left over after them, hash apart.
#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileStampTest, ContentsThatDifferInOneByteHashApart) {
  // 21 bytes: two whole words and five left over, so every kind of position is changed.
  const std::string text = "[Pluvexis]\r\nName=Pond";
  for (std::size_t at = 0; at < text.size(); ++at)
    for (const int flip : {0x01, 0x80, 0x20}) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      EXPECT_NE(ContentHash(changed), ContentHash(text)) << "byte " << at << " ^ " << flip;
    }
}

TEST(FileStampTest, ContentsThatDifferInLengthAloneHashApart) {
  // Zero bytes read like the padding of the last word: the length tells them apart.
  const std::string cases[] = {std::string(), std::string(1, '\0'), std::string(7, '\0'),
                               std::string(8, '\0'), std::string(9, '\0'), std::string("a"),
                               std::string("a\0", 2), std::string("abcdefgh"),
                               std::string("abcdefgh\0", 9)};
  for (const std::string& a : cases)
    for (const std::string& b : cases)
      if (&a != &b)
        EXPECT_NE(ContentHash(a), ContentHash(b)) << a.size() << " against " << b.size();
}

}  // namespace
