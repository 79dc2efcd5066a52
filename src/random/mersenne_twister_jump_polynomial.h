// The coefficients of P(x) = x^J mod phi(x) for J = 624 x 4096 words: phi(x),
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
inline constexpr int jump_polynomial_states = 4096;

// P's coefficients, lowest first: x^i sits at bit i % 64 of word i / 64, so x^100 is bit 36 of
// word 1. P is x^J mod phi(x) with J = 624 × 4096 = 2,555,904, so its degree is below 19937. Its
// terms therefore run from bit 0 of word 0 to bit 32 of word 311 (311 × 64 + 32 = 19936). The 312
// words hold 19968 bits, a multiple of eight words, which is what the carry-less jump needs to
// take them eight at a time. It reads the terms reversed from bit 19967. The window jump XORs the
// window i words on for each set bit i.
inline constexpr std::array<std::uint64_t, 312> jump_polynomial = {
    0x65e3f1ec0c0716e3u, 0xca03a53411f51b41u, 0x118bdd36eac5d73du, 0xbef9dc1c1a89b4ccu,
    0xdbe9c0953c789614u, 0x8e610bb969d740f9u, 0x4bbfd4fbd2b8fd00u, 0xb9cc14312afd03a5u,
    0x81968706fd0c345bu, 0xf40b072b329b6be1u, 0x02abba0f39b4cdbcu, 0xcfc683902cbbdb6cu,
    0x115a9299d6c81cf8u, 0xfee30fb548ca7866u, 0xf79a70fd598762f4u, 0x1f7688ded3f023ceu,
    0xea938131291f657au, 0x6d222e0a5b8394b7u, 0xaf0bbb5f91c1bc0eu, 0xc3b75123f1c381f8u,
    0x5eb2ebb1ae40a462u, 0xa1158656ebbc2f33u, 0x61facc97b44d38feu, 0x43c1c4cb254de8dfu,
    0xb2728c0e16a6637du, 0x46714f145a074349u, 0x8db0252b1ea15236u, 0x720c365ee10584a6u,
    0x30946bb881c846beu, 0x7a809df1e9529f6bu, 0xa9708eb549633bcau, 0x35006d686973b77bu,
    0xec0ebeeb5a29a497u, 0x37fa5cc93491c457u, 0x8e6f8e48a1d5b447u, 0xa491f83e66d49880u,
    0x6ff1fc0133179fc3u, 0xde753ac3fa78512fu, 0xfb01b52e06bb23e8u, 0x5bbfe61c1371710bu,
    0xaef3a4bad6049b07u, 0x73327ea3b129cf09u, 0x3214993dd0aa7e92u, 0x4530996eedaf9c1cu,
    0xb1cc46860a75e43fu, 0xdf7051723002afa5u, 0x7e28dc763605f5bcu, 0x16b8faf65095fbd9u,
    0x9dd032a57417377bu, 0xfc9406ddb3fd0e46u, 0x762b9191ef507849u, 0x2d2fdcc80c432ce4u,
    0x9334346aff3ff69du, 0x05d7868f2312cbb5u, 0xf91e4a0e2e89deccu, 0x0462b5624b56e6bbu,
    0x02390a4fa1ca9dd3u, 0xbbbd11c90e0b5b6bu, 0x8b0799608a4df2a9u, 0x3350d9b1b2aedc54u,
    0x57199d8a616174c5u, 0xbb09b12657aa010au, 0xe0eb05aa5a815eb3u, 0x8883506eb3582b09u,
    0x31fd77aa34be2f42u, 0xa35fd4c2ba48492bu, 0x543c60fe89af6043u, 0x33a59f5ce73436fdu,
    0xb524bcddb07ce8dcu, 0x7905d71074b19abeu, 0xe4c13ef9b7454682u, 0x7936d0c3a472d2e2u,
    0x2eb7111e2d564fdcu, 0x771c7e543b66db56u, 0xc2860b4c1d2db939u, 0xf070471e90637623u,
    0x1c3e0e95a0eaa272u, 0x981b1e6b886b3434u, 0xdd8963478da6a6bdu, 0x4d2ad5d3b1298803u,
    0xe148f9d10ace4cb6u, 0x827e905f568c05efu, 0xc132ec656c8ccf37u, 0x20292fd6ef5f76feu,
    0x9c8d5792e6051795u, 0x917e444baa2dd1b3u, 0xd2ddb1887a688f35u, 0xc6e4370e033978e0u,
    0x8ca89e3b12c2477bu, 0x3ec91ddd414a53e1u, 0xc4b1d1c1e61c1962u, 0x73a9d48b0d46dda4u,
    0xec3fcf0d1463128eu, 0x66a70cdc1052f00cu, 0x6ca3e1104337fb01u, 0xa365f9fc23994414u,
    0xeaf550e6f6dfd339u, 0xa6ccb7dbc92c287eu, 0x7185340abb9ba1b9u, 0xa3b3c3714c4d8965u,
    0x6fa20fbdea702aa5u, 0xb1d48a312129d58fu, 0xcd9e5178e2bf25cfu, 0xb2314d9cff5c1a57u,
    0xc9a0758937d70525u, 0x9a731f38051e7b69u, 0x2896c28fa42de227u, 0x0cf5a7bedf7f3133u,
    0xf40e0700f034deffu, 0xf2ca303d455687bbu, 0x23d91ffb89dbc970u, 0xef02836cd1e03f79u,
    0x28c168158676ca37u, 0x2a68e09926b3f541u, 0x675e82508af229e9u, 0x3ee903636a1eff75u,
    0xa686982a199e37a4u, 0x266eeea28d68fcb4u, 0xf215e2c9a571da08u, 0x569fcceb0df710b2u,
    0x145eaffd22591aacu, 0x18b3da09e1e5d9e8u, 0x3e8bbf7e89e0f0f2u, 0x36292a909e053546u,
    0x01588afd3cae6c59u, 0xd18825d659c476cfu, 0xce9546fa30cf2de6u, 0x93ab37804bfb5724u,
    0xe429af4c8e9412fdu, 0x746742c788523507u, 0x1488ceacb004f522u, 0x2fac5f70c0dbd075u,
    0x41cea9497bf70bfdu, 0x31d8f1aad6611cd4u, 0xab246339522cdaa1u, 0x0b60ec9b401642fcu,
    0x9ed6404acfd12877u, 0x7a5fcd658890306fu, 0x0f05b1ed39b8df32u, 0x11285b216fae403bu,
    0xf3192442f2f06622u, 0x3577a0d14bbe201fu, 0xdf76a5e010b23a8cu, 0xe08b23c701824cafu,
    0x0b278e42e1e88714u, 0x502d53df30de147au, 0xd9c26dfa08e2a174u, 0x19cf65d239f3fae4u,
    0x20da61f2593d62a6u, 0x26db014c352337fbu, 0x1ac719b078d6bef2u, 0x4110368f7cc54756u,
    0xedf25343e0e35091u, 0x112b2981a64ab531u, 0xef326859df6e6d04u, 0xd2fae96384a34829u,
    0xa6316e2a72abda91u, 0xbfb2fd590627716eu, 0xc9bb65ced1e8c074u, 0xc19eb0989562b89du,
    0xcf315f6ca2d88707u, 0xca52639bd2930227u, 0x023405a7415f1f9fu, 0x27e86745c2d61cbbu,
    0x3abd90684d7126afu, 0x4d33c5377ef82cd3u, 0xab89b3fd98d7111fu, 0xe3dc866049e2048cu,
    0x376a41b6b9add94cu, 0xa8c5e2ebfb5f9658u, 0xbe3359860c732e47u, 0x9e142d25b76814c8u,
    0xe89f3879dc254ee6u, 0x7dc4ccaee1a4db3au, 0x4d92e30b4ede15a4u, 0x9891ad96620d04d8u,
    0x269f64ecbbbd646eu, 0x70e721b7cbc95054u, 0x1ef4640901f99afeu, 0xab699f91c8f150ecu,
    0xd30e41ff30d78c0au, 0xec396feca2c9d9ecu, 0xd14fc50263f0f6e4u, 0x20cf63b7e14b5815u,
    0x3829fda6faa3addfu, 0xde64479ea8424e3eu, 0x7cd910b6e526e740u, 0xbb734882215537ffu,
    0xe7d534540512ceddu, 0xe2ae2515dd7c98bcu, 0x084f8df1665766f2u, 0xa47f8e287f64f256u,
    0x71cbbecfddd451a4u, 0xaf17528461f5f6beu, 0x8baba553d70e4865u, 0x142adcb6fcd3d84fu,
    0x559135af38fac52cu, 0xbc2c23e447e580b4u, 0x42f36ac7aa21067au, 0x2f0f01e0a2d7a2a1u,
    0x3f07f6fc5b96e8efu, 0xc57f22f396c976cdu, 0x2bb80bc27815fc16u, 0x5e37a3f81dcfade1u,
    0x0e182f3a89a0fa9cu, 0x81ddfe6cdba3eddcu, 0x885690464d0b813du, 0x8e99a8df6dcb2b46u,
    0xa810385a9228e04cu, 0x2015cf94afd0a5d0u, 0x8c461ee7ff4f1cccu, 0x37490b020f15710bu,
    0x30e006d9b2ff7beeu, 0x27956477bd6d3677u, 0x91e8c0e16a393fc8u, 0x6b52f6deb29ef313u,
    0x7b661a4917f6191cu, 0x5f50d3cf44e6460eu, 0x4055018b33ca4a3cu, 0x8c359c1e66ad4836u,
    0xad53f56a08c8d427u, 0x3a5c9c366a273338u, 0x4d83a091f432cfeau, 0xf6eeb9332f22615fu,
    0xd5aad3891ee5255bu, 0x5808b3813c716225u, 0xb43192094129b68du, 0x58052aff606f7864u,
    0x4a175793a6d47b6au, 0xee985478933d0f44u, 0xd744ee16c484f0c8u, 0xb4246b1c7e74e90cu,
    0x5c19eecebb5be6fbu, 0x50952baa68f2af22u, 0x37dd636a5bd365f4u, 0x82f61b4beb56ab3fu,
    0x29241db6f4073e31u, 0x6ffd6ffba32b14b5u, 0x6dd98476c924ec73u, 0xdea1e5b95f5ad5f2u,
    0x4a526933f17d62edu, 0x2988f9343b01dcc6u, 0x07da664a3d3138fau, 0x3dba3e0bdfcdf381u,
    0x9d55b494bc8e9726u, 0x35068165b4651330u, 0xf9c95e859f357396u, 0xf1efa06dfeb41b8au,
    0xbaa46923c3f8950du, 0x827ac0952fb89873u, 0x2f60ef3d060ace97u, 0xdb5a7fbcbe6951ffu,
    0x9084f4d4040c92b0u, 0xeb740a4904ce6d4fu, 0x7387fed335f27d79u, 0x8c02d90ac2a35639u,
    0x3fedb4d960246009u, 0xa57fc1aceff7b45du, 0xc75628dfbc357184u, 0x4b6eced42b6d4b91u,
    0xbb08d6828cb87013u, 0xbc4027be44514affu, 0x695604ebc2faa127u, 0xb500fd858d509364u,
    0x911b04c3996bd1c1u, 0x5f92e4e0a70e5f28u, 0xdc54f14a94777e28u, 0xa2ba1911a1e54e1du,
    0xb2890bceeb34e1b0u, 0xe9861831419ab86au, 0x091f65fd3f310894u, 0xbf5c83dc473b0e55u,
    0x38ecf6da428f1c73u, 0x2d1178dbd9364cceu, 0x297ce75903c03fd7u, 0x69718ea132e768a2u,
    0x03f50c22c19542f6u, 0x33679f0e3d5b4fb2u, 0x2a596733e59d0516u, 0xe3fdf6ce6d2f6945u,
    0x2728915d60b2ba42u, 0xb2a65b0940ca832cu, 0x43e826136cdb9bc0u, 0x0672c4f539e70b03u,
    0x224e7fe318a3f99bu, 0x2f37198fb835ffddu, 0x2a15bc1291fbe3fcu, 0x5972762fad5e12a9u,
    0xde3d2f492e3c2230u, 0x17cc5f1116c7e9e1u, 0x70de31c7305030a3u, 0x03407a99437d8508u,
    0x855018e2c16cf19au, 0xdc71ee67f42534b2u, 0x4afc012a2f53803fu, 0xb921948485e24aa7u,
    0x7e6cdcd92ccbb5e4u, 0xb0f6a2eac97311c9u, 0x4bd6987fefa6e4feu, 0x02a55fb852a30648u,
    0x9d9a5cf6b8c07d27u, 0xaac7397cdc7e71bcu, 0x9efcd90fe93267dfu, 0x14e5f12a4a8dd990u,
    0xaae8b7f93ab12fb2u, 0x9189e039039d1104u, 0xa82b34b86d62479cu, 0x26968c08ec32716du,
    0x65ffbb6512810dc8u, 0x0b0074dc2e35a6d2u, 0x11146df9dc7b0f98u, 0x00000000da3139d6u,
};

}  // namespace jackpot::mt19937
