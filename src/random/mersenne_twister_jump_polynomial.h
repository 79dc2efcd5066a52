// The coefficients of P(x) = x^J mod phi(x) for J = 624 x 16384 words: phi(x),
// of degree 19937, is the minimal polynomial of MT19937's step from one
// 624-word window of its word stream to the next on regenerated windows.
// Bit b of word w is the coefficient of x^(64w + b). jump_ahead adds up
// the windows i words on for the terms x^i of P.
//
// Made by tools/make_jump_polynomial.cpp (Berlekamp-Massey on the lowest bit
// of the word stream, then x^J by squaring modulo phi), which also checks
// the jump on the stream before it prints; made again with
//   cmake --preset test-release
//   cmake --build --preset test-release -j2 --target make_jump_polynomial
//   build/test-release/make_jump_polynomial > src/random/mersenne_twister_jump_polynomial.h
#pragma once

#include <array>
#include <cstdint>

namespace jackpot::mt19937 {

// The regenerations the coefficients jump over.
inline constexpr int jump_polynomial_states = 16384;

inline constexpr std::array<std::uint64_t, 312> jump_polynomial = {
    0xe76158a4f10f7723u, 0xda8bc7af556837d6u, 0x09cd49dac1aa70ffu, 0x9785292ce44d24dau,
    0xdcc3fd1b2e06ce45u, 0x5b2e346095cee4e7u, 0x6f7ed4cd65cd909eu, 0xca128a72be5535e5u,
    0x6d43b3e0d646087bu, 0xd2fc255cfee549f3u, 0x7cec9ce12d73382au, 0x439206d9881b6039u,
    0x528d3396560b2c43u, 0x9363332a9ac3fe76u, 0x888ead85bdabb80du, 0x57fcc65076362bcbu,
    0x9bc5ed9c5a82119eu, 0x6920f28febcb7410u, 0x587a7a9528b80727u, 0xcae4ca91a4463b49u,
    0xa16597f1466a192fu, 0xaed38bcd669243eeu, 0xdcadd8a6e8423999u, 0x3e22b64e22d71eefu,
    0x6c78ecad0a35b789u, 0x8a7de89da576793eu, 0x2579cec03eefd95du, 0x61a05a904c8134bfu,
    0xe8a35f9c9a924fe9u, 0x512effd3a6a255c8u, 0xff73b501a53b3cb2u, 0x558978301ab17c8bu,
    0x8d1072ac52b69bb7u, 0xa54a5c488564645cu, 0x4a8176ce6f9fb494u, 0xae3fe45ddd12ef2du,
    0xed274bb5d813daceu, 0x8c35bb1a4d16073fu, 0x674a8a1c1992fbaau, 0x25b6863145e94b35u,
    0xffbcb473707d7742u, 0x261f1fda41a01ed4u, 0x88512dce41390966u, 0xe7494a87c9fd2b84u,
    0x95f17423969ab201u, 0x7f24fadfb51d41cdu, 0xf0f5d354258f7e8bu, 0xb0e401dbbee7f04bu,
    0xc1c7a7478baa2790u, 0xd9d6e35103c17d86u, 0xa76af712a6274845u, 0xc24aff7f4a4815c7u,
    0xb7c6399c5cbaa5edu, 0xb61774ce84e8bf4au, 0xcb41712c5340b3a8u, 0x663fe03a16953ee9u,
    0xfaf3ba1c78779c5cu, 0x24c1a9b84623149au, 0x7a04f0a9592903b6u, 0xe94ec97c3336bb20u,
    0x2249059f9449c470u, 0xf1a56ce05f497ed5u, 0xfab8474c161bab52u, 0xc6b1220e04e45e62u,
    0x618ab6dc738420e3u, 0x7a693120379ce1adu, 0x83fc892b649c02ceu, 0xfa94ff8171ffce18u,
    0x5439934596b85a1fu, 0xd4dfe3b95e0fbe75u, 0x8309e27ff551a90fu, 0x4bde922ccbb11676u,
    0x2ac3262f65232189u, 0x809a7f552d49e905u, 0xa2b5b2ee54abaa22u, 0xf8a79b4a5daee818u,
    0x6d2e23877aa7afedu, 0x07cd10ee6fd75294u, 0x5d9b44730cd6706bu, 0x21ba7157ef280d4bu,
    0x74753669642c4cd8u, 0x83f0fe5551b6811bu, 0xe000da7fd10ffc26u, 0xe93ef7fc255bce75u,
    0xab719d1cae11af49u, 0xd3f7850015f29560u, 0xcda0f5f695e786acu, 0xdaee672fe40212c9u,
    0xc0363339f4da4c34u, 0x9e72bb423685ad50u, 0xa22554dcb206ed21u, 0x023dc123c30e94bfu,
    0x37875589ba330fdfu, 0x50096262fe881c1du, 0xaf8057aae5bb469cu, 0x6ac0463836184e9fu,
    0x47df222e9a7717fcu, 0xeedf46c2dd6d240fu, 0xf10f3b23d055eaceu, 0x0413d8bfe3172740u,
    0xe6b5294064616303u, 0xc36cea9a75089b52u, 0x1bd992fa42774d38u, 0xc822567e23d91ad1u,
    0x02b8be31352bcae1u, 0xef9ddaa319668a82u, 0x51ebd0658ebe9cb9u, 0xa9862299d952969fu,
    0x00d3d7910df692bdu, 0x3bdb08198ad74a14u, 0x997fc04b9d6ce839u, 0xe5e3f16e9a787904u,
    0x5f8329a95a464dceu, 0xa966d7321e0f2283u, 0x81fa308666d73272u, 0xbb28edf5dc9a8012u,
    0x083a0d9e2bed00aeu, 0x424a0a968d183252u, 0xe024dfe4e8fce818u, 0x9c30d14c3e127b98u,
    0xd589b51154b3522du, 0xf2d9cbb2db761854u, 0x454969c28f6ab1e3u, 0xb7e0ce4163a5689bu,
    0xa0a35c52a8278f97u, 0xaaffec5b6702213cu, 0x19ddfe7dbc9e11c5u, 0x98271fa8b1d6325au,
    0xd0bab7445afc575bu, 0x297b48516b46f946u, 0x598ab01fd5eab447u, 0x82e9ee4b6eba8ba9u,
    0xb75fc1838dd9065bu, 0xaccaab798c5428afu, 0x58a806a3c688c746u, 0x4cfbb2dd138d74e3u,
    0x4950905fe8e431adu, 0x70ce6c5e17c22d49u, 0xca764dc061b66e7du, 0xc6ea052b8fa9264cu,
    0x9f43177d44bfe956u, 0xe563a1940f9e8df0u, 0xc8f9af7ee97cdbd4u, 0xf8dd84cf5c932834u,
    0x693a200cf392c4bbu, 0x022651d1ffb37f18u, 0x0d1265a28e83c3e4u, 0x9733a289893612fbu,
    0xa6f71da8b5664cd8u, 0x6d58719b22408c20u, 0x86a1bcae000fe15bu, 0x59f270b6713bb1bdu,
    0x7a0f0846ea5025d1u, 0x0666e531a51259f7u, 0xc7e6844046c114a5u, 0x0cd19fb0e7970714u,
    0x728e705d5d19523bu, 0x7a6b6b3fe04bd994u, 0x32e7e36d24663cbbu, 0xbe5e98c6196c91cdu,
    0x6e0c7cecc21b4c26u, 0xf95cd2c1b2e9c6bau, 0xbfbdb9578ad2c18cu, 0xfd9606eff7409ed6u,
    0xcd9d7671ffdc5e55u, 0x84ab24f4b080aa02u, 0xf772de3d476f24dfu, 0xe829edf071c7377cu,
    0x5df1b7903c4e097cu, 0x83a58983a80ecaf7u, 0x6ca504c6b8b71705u, 0x4487f6720ff80b61u,
    0xe52aa7c0e6082b82u, 0x9a19c852b1cf0ff9u, 0xfb19c74088ff4dbau, 0xa4b97ee979a79edcu,
    0x4a771135959985f8u, 0x923c7eca83f79846u, 0xc704ff63fc6c10f9u, 0x4a70203504c0b31bu,
    0x7169f9275af65ac5u, 0xf0409286d89ec4f7u, 0xbbbbc65d273d82f2u, 0x281c9e03c1926e6au,
    0x6d85490a60a7050bu, 0xc582687798d85ba8u, 0xb08e67e6ae24de2eu, 0xedca7608084373b7u,
    0x98d8b090cd63bf0cu, 0xac4f238ac6a98a0au, 0xb78683d871f49d36u, 0x168033dee5ff3375u,
    0xc3e153ab928061c2u, 0x6a45a15b73cbcd97u, 0xed54938884f76220u, 0xe4f5bbdfcc3eccdbu,
    0xd26c7972c4f84b8du, 0xa7c0376ccf3c8a6au, 0x37459adacad2d00bu, 0x87e5a5961a72e50au,
    0x97fb4076bc210770u, 0x4177a938ade76ccau, 0xab178499fab8ff36u, 0xd35e3df7a1655262u,
    0x8856126c934f5e41u, 0x33b847ed04359329u, 0x321aac1c16ef33f6u, 0xf8b1279b4cd61600u,
    0x84df74e4d24a35e5u, 0x16956f538e1904f2u, 0x573e50a3e78eddefu, 0xfd454de200af4bc5u,
    0xa498703b57fbdb52u, 0x01caeaa4739db31cu, 0xfe4f567c0b07b0c8u, 0x22bc94e411c2ad24u,
    0x37d2c89d6f8ad460u, 0x54f6adee93be8044u, 0xcc826be658cf3b04u, 0xba29064527ce04d0u,
    0x8c1c3412696dc9e8u, 0x54d12705f7d1a641u, 0x4d311ba5898d252du, 0x9d91865e45c8ef0eu,
    0xa3468831b89d2c38u, 0x79a92f5274f8bfc1u, 0x0568e1904f5706e1u, 0x292e618f0f3d0af6u,
    0x1846125db3c5b671u, 0x1fa497c3dee5d4bbu, 0xd625ec950ddd81cfu, 0xd10c4aad7f4e81dau,
    0x608b8f3d131c06abu, 0xc86bdfe8d49d18bfu, 0x84b6ea57b8d5bb7fu, 0xa61796cb5f1a8b0au,
    0x8f7f95a70ec3433cu, 0x6c5d30a9dc944870u, 0xd67c9937138627afu, 0x47dd7bda4c1893ecu,
    0x21dc513140d23c18u, 0x52a907afa3cb0773u, 0x06ccf94d723d7932u, 0xdd8f830ffea26cacu,
    0x13e6652096f0d402u, 0xf8bcd33eb1502fa5u, 0x64011fb764ef1577u, 0xb08db044d75aee46u,
    0xd37c5d3e2fd4ae01u, 0xc16736dc16c4cfa4u, 0xe520a1d6ac34d7f4u, 0xf92e35bc2da1a262u,
    0x8039323d16140008u, 0xc3e3e68ceb37146bu, 0x13e2d39a3af45c3du, 0xc43463ebba382339u,
    0x41989f9a12e8798bu, 0xe03841214ffe4ff6u, 0xc1540fff921724a8u, 0x9c558a2fe715b60au,
    0xcf56122dce69c07eu, 0x31f6db8b23bd6d08u, 0x0692f274ec0e55d6u, 0xaa2fb972d1a6f179u,
    0x31744a2afe2905e5u, 0x24e037e5c31da7dau, 0xde5c8f3bdc7c4919u, 0x0a1a3b35fe3b3f9cu,
    0x16ad09edfb6d4e0eu, 0x22b162f2f503eb2du, 0x488614c052f1c2d6u, 0xd983f18cb6d50cf2u,
    0x5ba764fda45f51d0u, 0x8d4d88c0fab6105cu, 0xf0068723cb8f15a6u, 0xd70449a693ab1643u,
    0x9c5b78040d6bf133u, 0x4a290e21b510ef0cu, 0x19156cd60025f409u, 0x5bfa39cd2add08eeu,
    0x26779497128e8e1au, 0x518df969b1f9aa35u, 0x5ca0a690c5c653c6u, 0xff5bb646a34b66dbu,
    0xcd8e7edab7148906u, 0x761d65e7f452993du, 0x257a06e90370c7ffu, 0x422ad1d0afb7bc3du,
    0xa968c89c0ebc95a7u, 0x2cfc916cee3bf404u, 0xa07d33b7f824baf9u, 0x3e30e3aaced74e2cu,
    0x6215b69913273aa8u, 0x411503a6d0fd4bfcu, 0xbca8b03f9c69db3eu, 0x90fcb32e82fec2e2u,
    0xa9563d7339952666u, 0x282e0d8eb787a6d7u, 0x42799835ee91ced7u, 0x5402f044bc32e52cu,
    0x8f24bea6335f7796u, 0x17a71d3ad527ee62u, 0x32e16bd8dc8a5580u, 0xb243572f1bca4742u,
    0x945aa14356d3e4e6u, 0x97c808b75aef4424u, 0x73cdcc74630552c7u, 0x84e46b435cdff812u,
    0x2108a1d7af6c1febu, 0xb6516f11e81d975cu, 0x6a5e3d2b6f7e08bfu, 0x000000011152b031u,
};

}  // namespace jackpot::mt19937
