#pragma once
// Text: TrueType through SDL_ttf, or a bitmap font (.fnt). Main thread only.
//
// The content size comes from font metrics, with or without a window, so
// layouts are identical headless. TTF text is rendered into a texture only
// when a GPU renderer draws it (lazily, again after each change). Bitmap-font
// text draws one quad per glyph from the font's page texture, so a label is
// one batch.
//
// Text is UTF-8; '\n' breaks lines. With a maximum line width (or a width in
// the dimensions), lines wrap at spaces (a word longer than the line is cut
// between characters). Font sizes are in points.

#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
public:
    ENG_CREATE_FUNC(Label)
    Label();
    ~Label() override;

    // A TTF file through the search paths. Nullptr (one log line) when the
    // font cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(),
                                TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    // A bitmap font. Nullptr (one log line) when the font cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::Left, float maxLineWidth = 0);
    // A system font by name: a TTF of that name if one is found, else the
    // engine's default font.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top);

    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment h, TextVAlignment v);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                        float maxLineWidth);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Number of lines after wrapping.
    int getStringNumLines() const;

    // TTF only; a change re-measures.
    bool setTTFFont(const std::string& fontFile, float fontSize);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    // Bitmap font only.
    bool setBMFontFilePath(const std::string& fntFile);
    bool isBMFont() const { return bmfont_ != nullptr; }

    void setAlignment(TextHAlignment h) { hAlign_ = h; relayout(); }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; relayout(); }
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // A zero width or height means "fit the text" on that axis.
    void setDimensions(float w, float h);
    Size getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float w);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Extra spacing between lines (points).
    void setLineSpacing(float s);
    // The text colour multiplies the node colour (TTF glyphs are white).
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }
    // TTF only: outline of the given pixel width, and a drop shadow.
    void enableOutline(const Color4B& c, int width);
    void enableShadow(const Color4B& c = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2));
    void disableEffects();

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setShaderProgram(ShaderProgram* p);

    void draw(Renderer* r, const Affine& world) override;

    // Laid-out glyphs of a bitmap-font label in content space (tests).
    struct PlacedGlyph {
        uint32_t codepoint;
        Rect rect;        // content space, points
        Rect texRect;     // page pixels
        int page;
    };
    const std::vector<PlacedGlyph>& placedGlyphs() const { return glyphs_; }
    // Line widths after wrapping (points).
    const std::vector<float>& lineWidths() const { return lineWidths_; }

private:
    struct TTFState;
    void relayout();
    void layoutTTF();
    void layoutBM();
    bool renderTTFTexture();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineSpacing_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_;
    Color4B outlineColor_, shadowColor_;
    int outlineWidth_ = 0;
    bool shadow_ = false;
    Size shadowOffset_;
    BlendFunc blend_;

    RefPtr<BMFont> bmfont_;
    std::vector<PlacedGlyph> glyphs_;
    std::vector<float> lineWidths_;
    std::vector<std::string> lines_;
    std::unique_ptr<TTFState> ttf_;
    RefPtr<Texture> textTexture_;
    RefPtr<ShaderProgram> program_;
    bool textureDirty_ = true;
};

} // namespace eng
