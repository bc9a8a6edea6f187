// A canvas that draws nothing and records every call with its arguments and the pen, brush, font
// and clip in effect, for tests of drawing code and for runs without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"

// One recorded call. Operation names are the canvas's ("Rectangle", "TextOut", ...); a line from
// LineTo is "Line" with its two end points; SaveState, RestoreState, SetClipRect ("Clip") and
// ClearClip are recorded too.
struct TCanvasRecord {
  std::string Operation;
  std::vector<int> Args;  // coordinates in call order; StretchDraw adds the picture's width, height
  std::string Text;       // the text of TextOut and TextRect; "and" for a cmSrcAnd StretchDraw
  TPen Pen;
  TBrush Brush;
  TFont Font;
  bool HasClip = false;
  TRect Clip;

  // One readable line: the call, then the state it uses, for example
  //   Rectangle(0,0,10,10) pen=clRed,1,solid brush=$00C0FFC0,solid
  //   TextOut(5,3,"Pond 1") font=Arial,-13,B,clBlack brush=clWhite,clear clip=(0,0,50,50)
  // Pens show ",not" in pmNot mode; fonts show styles as B, I, U ("-" for none) and ",<angle>"
  // when turned. The clip shows only while one is set.
  std::string ToString() const;
  // Where a TextOut's text stands, by the recording canvas's text metric.
  TRect TextBox() const;
};

// Text metric, fixed so that layouts are predictable in tests: with h = |Font.Height| (0 when the
// height is 0), every character is round(0.6 x h) wide in total, that is a text of n characters is
// round(0.6 x h x n) pixels wide, and every text is h pixels high (the empty text too).
class TRecordingCanvas : public TCanvas {
public:
  explicit TRecordingCanvas(int width = 1000, int height = 800, int pixelsPerInch = 96);

  std::vector<TCanvasRecord> Records;

  // Every record as ToString, one per line, each ending in "\n".
  std::string Dump() const;
  // The records of one operation, in order.
  std::vector<TCanvasRecord> RecordsOf(const std::string& operation) const;
  void Clear() { Records.clear(); }

  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& rect) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Ellipse(const TRect& rect) override;
  void Arc(const TRect& rect, TPoint start, TPoint end) override;
  void Chord(const TRect& rect, TPoint start, TPoint end) override;
  void TextOut(int x, int y, const std::string& text) override;
  void TextRect(const TRect& rect, int x, int y, const std::string& text) override;
  TPoint TextExtent(const std::string& text) override;
  void StretchDraw(const TRect& rect, const TImage& image, TCopyMode mode) override;
  TRect DeviceRect() const override { return {0, 0, FWidth, FHeight}; }
  int PixelsPerInch() const override { return FPixelsPerInch; }

protected:
  void DrawLine(TPoint from, TPoint to) override;
  void ClipChanged() override;
  void StateSaved() override;
  void StateRestored() override;

private:
  void Add(const char* operation, std::vector<int> args, std::string text = {});

  int FWidth;
  int FHeight;
  int FPixelsPerInch;
};
