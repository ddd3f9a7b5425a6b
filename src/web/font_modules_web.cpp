// font_modules_web: FreeType's start-up in the web build, with only the font
// format that build ever opens.
//
// The browser has no font files for the game to find: the one face it opens
// is the OpenType (CFF) face compiled into it. FreeType's own start-up adds
// every driver it was built with (TrueType and its byte-code interpreter,
// Type 1, CID, PCF, BDF, PFR, Windows fonts, the auto-hinter, SDF), and that
// alone keeps all of them in the download. These definitions take its place,
// so the linker leaves the rest out.
#include <array>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

extern "C" {

// FreeType's own classes and memory calls: global in the library, declared
// only in its internal headers.
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class psnames_module_class;
extern const FT_Module_Class psaux_module_class;
extern const FT_Module_Class pshinter_module_class;
extern const FT_Module_Class cff_driver_class;
extern const FT_Module_Class ft_smooth_renderer_class;
FT_Memory FT_New_Memory(void);
void FT_Done_Memory(FT_Memory memory);

}  // extern "C"

namespace {

// Of the library FT_Init_FreeType made; FreeType keeps it behind its opaque handle.
FT_Memory library_memory = nullptr;

}  // namespace

extern "C" {

void FT_Add_Default_Modules(FT_Library library) {
    // The services first: the CFF driver looks them up as it is added.
    const std::array modules{&psnames_module_class,  &sfnt_module_class, &psaux_module_class,
                             &pshinter_module_class, &cff_driver_class,  &ft_smooth_renderer_class};
    for (const FT_Module_Class* module : modules) {
        FT_Add_Module(library, module);
    }
}

// No FREETYPE_PROPERTIES environment in a browser.
void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
    FT_Memory memory = FT_New_Memory();
    if (!memory) return FT_Err_Out_Of_Memory;
    if (const FT_Error error = FT_New_Library(memory, library)) {
        FT_Done_Memory(memory);
        return error;
    }
    library_memory = memory;
    FT_Add_Default_Modules(*library);
    return FT_Err_Ok;
}

FT_Error FT_Done_FreeType(FT_Library library) {
    if (!library) return FT_Err_Invalid_Library_Handle;
    FT_Done_Library(library);
    FT_Done_Memory(library_memory);
    library_memory = nullptr;
    return FT_Err_Ok;
}

}  // extern "C"
