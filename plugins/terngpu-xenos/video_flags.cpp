// The video flags of the GPU plugin. They exist from the moment the library is loaded, so the host can
// assign them during start-up before it sets up graphics.

#include "runtime/cvar/cvar.h"

using ::tern::cvar::Lifecycle;

TERN_DEFINE_bool(vsync, false, "GPU", "Wait for the display's vertical blank before presenting");
TERN_DEFINE_int32(video_mode_refresh_rate, 60, "GPU", "Refresh rate of the console video mode, in Hz");
// The int32 parser only checks that the text fits 32 bits, so the range in the help text is a rule
// for whoever reads the flag: a setting of 7 is stored as 7.
TERN_DEFINE_int32_LC(resolution_scale, 1, "GPU", "Internal resolution scale (1 native, 2 or 3 times)",
                     Lifecycle::kStartup);
// The lifecycle is a property of the flag's entry. The setters in cvar.cpp store a value without
// consulting it, so a late change still alters the flag even if start-up code has already read it.
TERN_DEFINE_bool_LC(native_2x_msaa, true, "GPU", "Render the title's 2x MSAA surfaces with host MSAA",
                    Lifecycle::kStartup);
TERN_DEFINE_string(swap_post_effect, "none", "GPU", "Post effect of the output: none, fxaa or fxaa_extreme");
// Empty is a meaningful value here and stands for the default filter, unlike swap_post_effect,
// which spells its neutral choice as "none".
TERN_DEFINE_string(present_effect, "", "GPU", "Presentation filter of the output; empty for the default");
// The number is a code, not a factor: the default 3 asks for 4x and 5 for 16x. AnisotropyOfSetting
// brings other values into range, and the title's own maximum and the driver's still limit the
// result.
TERN_DEFINE_int32(anisotropic_override, 3, "GPU",
                  "Anisotropic filtering: 0 off, 2 for 2x, 3 for 4x, 4 for 8x, 5 for 16x");
TERN_DEFINE_bool(present_letterbox, true, "GPU", "Keep the title's aspect ratio with bars");

TERN_DEFINE_string_LC(render_target_path_d3d12, "", "GPU",
                      "Render target path; empty for the plugin's choice", Lifecycle::kStartup);
TERN_DEFINE_bool_LC(gamma_render_target_as_unorm16, false, "GPU",
                    "Store gamma render targets as 16-bit normalised values (accurate gamma)",
                    Lifecycle::kStartup);
TERN_DEFINE_bool_LC(snorm16_render_target_full_range, true, "GPU",
                    "Give 16-bit signed render targets their full range", Lifecycle::kStartup);
TERN_DEFINE_bool(use_fuzzy_alpha_epsilon, false, "GPU", "Allow a small error in the alpha test");
TERN_DEFINE_bool(readback_resolve, false, "GPU", "Read resolved surfaces back to guest memory");
TERN_DEFINE_bool(direct_host_resolve, true, "GPU", "Resolve surfaces on the host GPU");
TERN_DEFINE_bool(non_seamless_cube_map, true, "GPU", "Sample cube maps without filtering across faces");
TERN_DEFINE_bool(draw_resolution_scaled_texture_offsets, false, "GPU",
                 "Scale texture coordinate offsets with the resolution scale");
TERN_DEFINE_bool(resolve_resolution_scale_fill_half_pixel_offset, false, "GPU",
                 "Fill the half-pixel border of scaled resolves");
TERN_DEFINE_bool(present_allow_overscan_cutoff, false, "GPU", "Cut the overscan area when presenting");
TERN_DEFINE_bool(present_dither, true, "GPU", "Dither the output when presenting");
TERN_DEFINE_bool(half_pixel_offset, true, "GPU", "Apply the console's half-pixel offset");

// With record_frame_min_draws at 100 and record_frame_skip at 2, the first two frames of 100 or
// more draws pass and the third is written. Frames with fewer draws do not use up the skip.
TERN_DEFINE_string(
    record_frame_file, "", "GPU",
    "Write the first frame painted with at least record_frame_min_draws recorded draws (after "
    "record_frame_skip such frames) to this file, for the frame benchmark to replay; cleared once written");
// The default of 1 already leaves out frames without a recorded draw.
TERN_DEFINE_int32(record_frame_min_draws, 1, "GPU",
                  "Recorded draws a frame needs to be written to record_frame_file");
TERN_DEFINE_int32(record_frame_skip, 0, "GPU",
                  "Frames with enough draws to let pass before the one written to record_frame_file (a frame "
                  "of play rather than the first one drawn)");
