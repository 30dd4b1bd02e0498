// The picture caches under a real OpenGL context (Xvfb, Mesa): a picture they delete or replace gives
// its GL texture back first, so a reload of the resources does not leak one texture per picture.
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/child_process.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

class GLReleaseWindow : public Fl_Gl_Window
{
  public:
    GLReleaseWindow() : Fl_Gl_Window(64, 64, "gl release") {}
    void draw() override {}
};

class CachesWithGL : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no X display";
        win_ = std::make_unique<GLReleaseWindow>();
        win_->show();
        for (int i = 0; i < 50 && !win_->shown(); i++)
            Fl::wait(0.02);
        Fl::flush();
        win_->make_current();
        if (!win_->context()) GTEST_SKIP() << "no GL context";
    }
    void TearDown() override
    {
        W_FlushSprites();
        W_ReloadTextures(); // master_dir is empty: both caches end empty
        W_LoadFlats();
        M_ResetDefinitions();
        win_.reset();
        Fl::wait(0);
    }

    // A new picture already uploaded; returns it with its texture name.
    static Image16_c *Uploaded(GLuint *id)
    {
        Image16_c *img = new Image16_c(4, 4);
        img->bind_gl();
        *id = img->gl_tex;
        return img;
    }

    std::unique_ptr<GLReleaseWindow> win_;
};

} // namespace

TEST_F(CachesWithGL, DeletedAndReplacedPicturesReleaseTheirTextures)
{
    GLuint tex_a, tex_b, flat, sprite;
    W_StoreTexture("WALLA", Uploaded(&tex_a), false);
    ASSERT_NE(tex_a, 0u);
    ASSERT_TRUE(glIsTexture(tex_a));

    W_StoreTexture("WALLA", Uploaded(&tex_b), false); // replacing a texture of the same name
    EXPECT_FALSE(glIsTexture(tex_a));
    EXPECT_TRUE(glIsTexture(tex_b));

    flat_cache["FLAT"] = Uploaded(&flat);
    sprite_cache[3001] = Uploaded(&sprite);
    sprite_cache[3002] = nullptr; // a cached null is passed over
    W_ReloadTextures();
    W_LoadFlats();
    W_FlushSprites();
    for (GLuint id : {tex_b, flat, sprite})
        EXPECT_FALSE(glIsTexture(id)) << id;
    EXPECT_TRUE(texture_cache.empty());
    EXPECT_TRUE(sprite_cache.empty());
}

TEST_F(CachesWithGL, ABuiltInPictureRebuiltForANewColourReleasesTheOld)
{
    game_misc.missing_color = 3;
    Image16_c *first = IM_BuiltinMissing();
    first->bind_gl();
    GLuint id = first->gl_tex;
    ASSERT_TRUE(glIsTexture(id));

    game_misc.missing_color = 4;
    IM_BuiltinMissing();
    EXPECT_FALSE(glIsTexture(id));
    IM_DropBuiltinGLIds();
}
