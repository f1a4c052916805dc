// The seeded generator (ChaCha20 keyed by the PCG32 expansion of a 64-bit
// seed), its drawing primitives, and the sampling kernels.
#include "numeric/kernels/random.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

namespace ov::num {

namespace {

// Limit covers sizes over kSampleLimit, Sampling covers invalid parameters.
NumericError limit_error(std::string message) { return {ErrKind::Limit, std::move(message)}; }
NumericError sampling_error(std::string message) { return {ErrKind::Sampling, std::move(message)}; }

std::string element_limit_text(const char* what) {
  return std::string(what) + " exceeds the " + std::to_string(kSampleLimit) + "-element limit";
}

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
std::uint64_t to_bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// 64 x 64 -> 128-bit product as (high, low).
std::pair<std::uint64_t, std::uint64_t> wide_mul(std::uint64_t a, std::uint64_t b) {
  // Uses the compiler's 128-bit integer; the high half is floor(a * b / 2^64), which draw_below
  // returns as its result.
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

// Ziggurat tables for the standard normal (256 layers, R = 3.654152885361009,
// V = 0.00492867323399). x[0] = V / f(R), x[1] = R,
// x[k+1] = sqrt(-2 ln(f(x[k]) + V / x[k])) for k = 1..254, x[256] = 0, computed
// in double precision with correctly rounded exp and ln; f[k] = exp(-x[k]^2 / 2)
// correctly rounded, except f[0] = 0.000477467764586655 and
// f[3] = 0.004037972593371872, and f[256] = 1.
constexpr double kZigX[257] = {
    0x1.f493b78164498p+1, 0x1.d3bb48209ad33p+1, 0x1.b981f3878f995p+1, 0x1.a8fdc7894718cp+1,
    0x1.9cbee014050dfp+1, 0x1.92ee0946f3d1ap+1, 0x1.8ab0fbfaa7412p+1, 0x1.839030529e9c6p+1,
    0x1.7d42df4d6c5c3p+1, 0x1.779955608fd5bp+1, 0x1.72728f05f70d7p+1, 0x1.6db6b8d09d896p+1,
    0x1.69540be9fdbedp+1, 0x1.653ce7b0060dfp+1, 0x1.61669cf86140fp+1, 0x1.5dc8a243ac693p+1,
    0x1.5a5c08b718342p+1, 0x1.571b1a94ad95ap+1, 0x1.54011523a7359p+1, 0x1.5109f53e9a131p+1,
    0x1.4e3250dcd7dccp+1, 0x1.4b7739d6b4eccp+1, 0x1.48d62759c383dp+1, 0x1.464ce44a72e74p+1,
    0x1.43d98155452d1p+1, 0x1.417a49cb9d9f6p+1, 0x1.3f2dbaa60e871p+1, 0x1.3cf27b316f883p+1,
    0x1.3ac7570ae7cb8p+1, 0x1.38ab3925634a9p+1, 0x1.369d27a339bc1p+1, 0x1.349c405ae0606p+1,
    0x1.32a7b5e6897e9p+1, 0x1.30becd256a217p+1, 0x1.2ee0db1a96c02p+1, 0x1.2d0d43196ce88p+1,
    0x1.2b4375329fd27p+1, 0x1.2982ecd770131p+1, 0x1.27cb2faa84bcbp+1, 0x1.261bcc7764b62p+1,
    0x1.24745a4ac8e8bp+1, 0x1.22d477a6fc63bp+1, 0x1.213bc9d04beb3p+1, 0x1.1fa9fc2e2cb18p+1,
    0x1.1e1ebfbe4a036p+1, 0x1.1c99ca9719877p+1, 0x1.1b1ad777f2157p+1, 0x1.19a1a564edd5ap+1,
    0x1.182df74d203f5p+1, 0x1.16bf93b9de06ep+1, 0x1.1556448601f9dp+1, 0x1.13f1d69c3fab5p+1,
    0x1.129219bbb4e64p+1, 0x1.1136e04206156p+1, 0x1.0fdffefa690b2p+1, 0x1.0e8d4cf115675p+1,
    0x1.0d3ea34aa2df9p+1, 0x1.0bf3dd1eec4f7p+1, 0x1.0aacd7571b15ap+1, 0x1.0969708e892d0p+1,
    0x1.082988f631e79p+1, 0x1.06ed023a716b0p+1, 0x1.05b3bf6ada3acp+1, 0x1.047da4e3ee5dbp+1,
    0x1.034a983a8f2a6p+1, 0x1.021a8028fb929p+1, 0x1.00ed447d3903dp+1, 0x1.ff859c118d567p+0,
    0x1.fd360d22fc6aep+0, 0x1.faebb187101b4p+0, 0x1.f8a6604897644p+0, 0x1.f665f20c8dff6p+0,
    0x1.f42a40fb72bc7p+0, 0x1.f1f328ac23146p+0, 0x1.efc086101ca9bp+0, 0x1.ed923761084f7p+0,
    0x1.eb681c0f74c90p+0, 0x1.e94214b2a9c5cp+0, 0x1.e72002f97db41p+0, 0x1.e501c99c1ae6fp+0,
    0x1.e2e74c4ea23a7p+0, 0x1.e0d06fb49ae98p+0, 0x1.debd195520a7ep+0, 0x1.dcad2f8fc2520p+0,
    0x1.daa0999204a4dp+0, 0x1.d8973f4d7d74dp+0, 0x1.d691096e7cc94p+0, 0x1.d48de1533a181p+0,
    0x1.d28db1037ca23p+0, 0x1.d0906328b6a39p+0, 0x1.ce95e3068bacap+0, 0x1.cc9e1c73bb0eap+0,
    0x1.caa8fbd367ccdp+0, 0x1.c8b66e0eb8000p+0, 0x1.c6c6608ec60b5p+0, 0x1.c4d8c136de693p+0,
    0x1.c2ed7e5f05369p+0, 0x1.c10486cebefa2p+0, 0x1.bf1dc9b81874ap+0, 0x1.bd3936b2e992ep+0,
    0x1.bb56bdb84fdbep+0, 0x1.b9764f1e5cf51p+0, 0x1.b797db93f6101p+0, 0x1.b5bb541ce14a1p+0,
    0x1.b3e0aa0dfe361p+0, 0x1.b207cf09a6f7ep+0, 0x1.b030b4fc37800p+0, 0x1.ae5b4e18b89dep+0,
    0x1.ac878cd5acc36p+0, 0x1.aab563e9fc731p+0, 0x1.a8e4c64a00726p+0, 0x1.a715a724a7f4dp+0,
    0x1.a547f9e0b90efp+0, 0x1.a37bb21a29d81p+0, 0x1.a1b0c39f90b75p+0, 0x1.9fe7226faa6eap+0,
    0x1.9e1ec2b6f486dp+0, 0x1.9c5798cd5ad43p+0, 0x1.9a919933f6d92p+0, 0x1.98ccb892dfdbfp+0,
    0x1.9708ebb70a936p+0, 0x1.954627903758cp+0, 0x1.9384612eeddb8p+0, 0x1.91c38dc2855bcp+0,
    0x1.9003a297387bcp+0, 0x1.8e44951443c0ap+0, 0x1.8c865aba0de35p+0, 0x1.8ac8e92059192p+0,
    0x1.890c35f47c831p+0, 0x1.875036f7a4f7ep+0, 0x1.8594e1fd1c628p+0, 0x1.83da2ce896f32p+0,
    0x1.82200dac85645p+0, 0x1.80667a486b99ep+0, 0x1.7ead68c73ae15p+0, 0x1.7cf4cf3daf1d9p+0,
    0x1.7b3ca3c8ae294p+0, 0x1.7984dc8ba8bcbp+0, 0x1.77cd6faefc22dp+0, 0x1.7616535e540adp+0,
    0x1.745f7dc70bc13p+0, 0x1.72a8e5168e1a6p+0, 0x1.70f27f78b3573p+0, 0x1.6f3c43161c483p+0,
    0x1.6d86261289f28p+0, 0x1.6bd01e8b30f36p+0, 0x1.6a1a229507dcfp+0, 0x1.6864283b0fbf7p+0,
    0x1.66ae257c960d3p+0, 0x1.64f8104b6f00cp+0, 0x1.6341de8a27a41p+0, 0x1.618b860a2e8ffp+0,
    0x1.5fd4fc89f270fp+0, 0x1.5e1e37b2f5545p+0, 0x1.5c672d17d3b48p+0, 0x1.5aafd2323e2fbp+0,
    0x1.58f81c60e4c4cp+0, 0x1.574000e552644p+0, 0x1.558774e1b7925p+0, 0x1.53ce6d56a2c3dp+0,
    0x1.5214df20a50d8p+0, 0x1.505abef5e1a6dp+0, 0x1.4ea0016386a9cp+0, 0x1.4ce49acb2d5fdp+0,
    0x1.4b287f6020506p+0, 0x1.496ba3248525ep+0, 0x1.47adf9e6685eap+0, 0x1.45ef773ca8993p+0,
    0x1.44300e83bf25ap+0, 0x1.426fb2da63591p+0, 0x1.40ae571e05f24p+0, 0x1.3eebede721aacp+0,
    0x1.3d2869855dd80p+0, 0x1.3b63bbfb7fc17p+0, 0x1.399dd6fb270e9p+0, 0x1.37d6abe05165dp+0,
    0x1.360e2baca1034p+0, 0x1.3444470261b6ap+0, 0x1.3278ee1f4755fp+0, 0x1.30ac10d6e0469p+0,
    0x1.2edd9e8cb647fp+0, 0x1.2d0d862e172a1p+0, 0x1.2b3bb62b7e880p+0, 0x1.29681c7199017p+0,
    0x1.2792a661d8bcdp+0, 0x1.25bb40ca92399p+0, 0x1.23e1d7de97a07p+0, 0x1.2206572c47d17p+0,
    0x1.2028a99405610p+0, 0x1.1e48b93e088dcp+0, 0x1.1c666f8f7deb3p+0, 0x1.1a81b51ee20a3p+0,
    0x1.189a71a788c7ep+0, 0x1.16b08bfc3d191p+0, 0x1.14c3e9f8e41d8p+0, 0x1.12d470730bf74p+0,
    0x1.10e203294c4bdp+0, 0x1.0eec84b15b64dp+0, 0x1.0cf3d664b796dp+0, 0x1.0af7d84bc0d06p+0,
    0x1.08f8690719efdp+0, 0x1.06f565b7249f9p+0, 0x1.04eea9e164ed4p+0, 0x1.02e40f5393759p+0,
    0x1.00d56e041db89p+0, 0x1.fd8537df97991p-1, 0x1.f956d9e87202bp-1, 0x1.f51f654d83c88p-1,
    0x1.f0de784efa595p-1, 0x1.ec93abdf8c395p-1, 0x1.e83e93379ad08p-1, 0x1.e3debb5d2292dp-1,
    0x1.df73aa9f0ae8dp-1, 0x1.dafce0022edeep-1, 0x1.d679d29e3510dp-1, 0x1.d1e9f0e7fe5f7p-1,
    0x1.cd4c9fe7151cap-1, 0x1.c8a13a531630bp-1, 0x1.c3e70f95872e0p-1, 0x1.bf1d62abea23bp-1,
    0x1.ba4368e51bb30p-1, 0x1.b5584874191dap-1, 0x1.b05b16d127fd5p-1, 0x1.ab4ad6e0f24bap-1,
    0x1.a62676d76d6f5p-1, 0x1.a0eccdca3ab98p-1, 0x1.9b9c98e37c43bp-1, 0x1.96347822b1818p-1,
    0x1.90b2ea94dc2a8p-1, 0x1.8b1649e7a632cp-1, 0x1.855cc5341f023p-1, 0x1.7f845ad45d397p-1,
    0x1.798ad10b200f0p-1, 0x1.736dad345c6b6p-1, 0x1.6d2a291feca73p-1, 0x1.66bd261a2377ep-1,
    0x1.60231cfd82f9bp-1, 0x1.59580a70673c9p-1, 0x1.5257562196c1cp-1, 0x1.4b1bb363c898dp-1,
    0x1.439ef8dfe170ap-1, 0x1.3bd9ec1a11c06p-1, 0x1.33c3fc055e9edp-1, 0x1.2b52e38621b30p-1,
    0x1.227a28f78456ap-1, 0x1.192a6973f450ap-1, 0x1.0f5053b004b4ep-1, 0x1.04d32278c832ep-1,
    0x1.f32482d4807a6p-2, 0x1.dac2f5a6f3120p-2, 0x1.c004d2f328d93p-2, 0x1.a230c2e46389ep-2,
    0x1.801fce827fac5p-2, 0x1.57cb9383ae550p-2, 0x1.250af3c200a69p-2, 0x1.b8d0be3d69918p-3,
    0x0.0p+0,
};
// Heights rise with the index up to 1 at the top layer; both tables have 257 entries, so i + 1
// stays valid for every layer i from 0 to 255.
constexpr double kZigF[257] = {
    0x1.f4a946f0d1e21p-12, 0x1.4a605b6b9f70fp-10, 0x1.55f9f43c1d644p-9, 0x1.08a1f03b0d9d7p-8,
    0x1.69ea8d90cf658p-8, 0x1.ce160f8ecbd47p-8, 0x1.1a5922995660bp-7, 0x1.4eb96421b129fp-7,
    0x1.841040d8df3cap-7, 0x1.ba48d274febdcp-7, 0x1.f152a4f734696p-7, 0x1.1490334606b67p-6,
    0x1.30d388daba032p-6, 0x1.4d6eaf2fbf966p-6, 0x1.6a5daf40c0f87p-6, 0x1.879d1b6011823p-6,
    0x1.a529f4e234a42p-6, 0x1.c301983cd6ea9p-6, 0x1.e121adb82f964p-6, 0x1.ff881d7191a2cp-6,
    0x1.0f1982e96be0fp-5, 0x1.1e9059f1fac92p-5, 0x1.2e27ce83e3a4fp-5, 0x1.3ddf2ce993869p-5,
    0x1.4db5d0e1174f2p-5, 0x1.5dab23cf2ff69p-5, 0x1.6dbe9b3992600p-5, 0x1.7defb77af80c9p-5,
    0x1.8e3e02a691375p-5, 0x1.9ea90f929b758p-5, 0x1.af3079038c597p-5, 0x1.bfd3e0f289491p-5,
    0x1.d092efeae600ap-5, 0x1.e16d547b2c47cp-5, 0x1.f262c2b6ce583p-5, 0x1.01b979e31226fp-4,
    0x1.0a4ed2c15d631p-4, 0x1.12f14d0f259e6p-4, 0x1.1ba0cbe97ce08p-4, 0x1.245d344dd5460p-4,
    0x1.2d266cf9b7a28p-4, 0x1.35fc5e4d989d0p-4, 0x1.3edef2326e83cp-4, 0x1.47ce1401b7223p-4,
    0x1.50c9b06fa7e17p-4, 0x1.59d1b5774bb6bp-4, 0x1.62e612485a445p-4, 0x1.6c06b7369a3e7p-4,
    0x1.753395aaa6d7fp-4, 0x1.7e6ca013f4e4dp-4, 0x1.87b1c9dbf893ep-4, 0x1.9103075a50413p-4,
    0x1.9a604dc9dc0fep-4, 0x1.a3c9933eacaf5p-4, 0x1.ad3ece9cb6128p-4, 0x1.b6bff78f34fb7p-4,
    0x1.c04d0680b802cp-4, 0x1.c9e5f493be6bdp-4, 0x1.d38abb9be0731p-4, 0x1.dd3b561776082p-4,
    0x1.e6f7bf29b1feap-4, 0x1.f0bff29528b67p-4, 0x1.fa93ecb6ba232p-4, 0x1.0239d5406be88p-3,
    0x1.072f94bb9023dp-3, 0x1.0c2b33d524dd1p-3, 0x1.112cb1da2b434p-3, 0x1.16340e5a87443p-3,
    0x1.1b4149275c58ap-3, 0x1.20546251885e5p-3, 0x1.256d5a283a9d2p-3, 0x1.2a8c3137a53a6p-3,
    0x1.2fb0e847c7863p-3, 0x1.34db805b4fafap-3, 0x1.3a0bfaae928d4p-3, 0x1.3f4258b698410p-3,
    0x1.447e9c203c9b4p-3, 0x1.49c0c6cf6238ep-3, 0x1.4f08dade376a4p-3, 0x1.5456da9c8c09dp-3,
    0x1.59aac88f3775cp-3, 0x1.5f04a76f8df6fp-3, 0x1.64647a2ae4e9cp-3, 0x1.69ca43e2250e8p-3,
    0x1.6f3607e96a72fp-3, 0x1.74a7c9c7b1751p-3, 0x1.7a1f8d3690665p-3, 0x1.7f9d5621fd650p-3,
    0x1.852128a8200b0p-3, 0x1.8aab09192e973p-3, 0x1.903afbf756425p-3, 0x1.95d105f6ae788p-3,
    0x1.9b6d2bfd36b63p-3, 0x1.a10f7322decf1p-3, 0x1.a6b7e0b1996dfp-3, 0x1.ac667a2578a1bp-3,
    0x1.b21b452cd4505p-3, 0x1.b7d647a87a72bp-3, 0x1.bd9787abe8fdep-3, 0x1.c35f0b7d91641p-3,
    0x1.c92cd99725a10p-3, 0x1.cf00f8a5eec4bp-3, 0x1.d4db6f8b2cf92p-3, 0x1.dabc455c81015p-3,
    0x1.e0a381645f35fp-3, 0x1.e6912b228c089p-3, 0x1.ec854a4ca21c2p-3, 0x1.f27fe6cea202ap-3,
    0x1.f88108cb8bb6bp-3, 0x1.fe88b89e01ed8p-3, 0x1.024b7f6c7baf9p-2, 0x1.0555f22433149p-2,
    0x1.0863b8f908b9bp-2, 0x1.0b74d88b28c36p-2, 0x1.0e8955987541ap-2, 0x1.11a134fcf6f75p-2,
    0x1.14bc7bb353ab8p-2, 0x1.17db2ed54a239p-2, 0x1.1afd539c33ea1p-2, 0x1.1e22ef618d06bp-2,
    0x1.214c079f81cf7p-2, 0x1.2478a1f182fe8p-2, 0x1.27a8c414e0385p-2, 0x1.2adc73e96934ep-2,
    0x1.2e13b77215be5p-2, 0x1.314e94d5b4bbep-2, 0x1.348d125fa283fp-2, 0x1.37cf368086b2cp-2,
    0x1.3b1507cf19c77p-2, 0x1.3e5e8d08f2cbbp-2, 0x1.41abcd135d515p-2, 0x1.44fccefc38117p-2,
    0x1.485199fadc80dp-2, 0x1.4baa35710fafep-2, 0x1.4f06a8ebfcd13p-2, 0x1.5266fc2539c94p-2,
    0x1.55cb3703d62d1p-2, 0x1.5933619d751bcp-2, 0x1.5c9f843772671p-2, 0x1.600fa74813828p-2,
    0x1.6383d377c4babp-2, 0x1.66fc11a2633afp-2, 0x1.6a786ad894727p-2, 0x1.6df8e8612b6ecp-2,
    0x1.717d93ba9cccdp-2, 0x1.7506769c81eafp-2, 0x1.78939af92c0f3p-2, 0x1.7c250aff48400p-2,
    0x1.7fbad11b949adp-2, 0x1.8354f7faa7fc5p-2, 0x1.86f38a8accdf4p-2, 0x1.8a9693fdf061cp-2,
    0x1.8e3e1fcba6703p-2, 0x1.91ea39b344260p-2, 0x1.959aedbe1183bp-2, 0x1.9950484193ad3p-2,
    0x1.9d0a55e1f0f53p-2, 0x1.a0c923947011ep-2, 0x1.a48cbea213e9ep-2, 0x1.a85534aa55844p-2,
    0x1.ac2293a5fdbd7p-2, 0x1.aff4e9ea20806p-2, 0x1.b3cc462b3b5fcp-2, 0x1.b7a8b780798d0p-2,
    0x1.bb8a4d671f4cdp-2, 0x1.bf7117c61f2dep-2, 0x1.c35d26f1db70fp-2, 0x1.c74e8bb0163b2p-2,
    0x1.cb45573c135cbp-2, 0x1.cf419b4aeea8ep-2, 0x1.d3436a102a142p-2, 0x1.d74ad6427709cp-2,
    0x1.db57f320beac8p-2, 0x1.df6ad4776cfd2p-2, 0x1.e3838ea603307p-2, 0x1.e7a236a4f5d07p-2,
    0x1.ebc6e20bdba59p-2, 0x1.eff1a717f2c62p-2, 0x1.f4229cb301990p-2, 0x1.f859da7a9a13dp-2,
    0x1.fc9778c7c5ff1p-2, 0x1.006dc85b91cdep-1, 0x1.02931e18bd539p-1, 0x1.04bbcafa69335p-1,
    0x1.06e7dccf09138p-1, 0x1.091761d99b381p-1, 0x1.0b4a68d7130b1p-1, 0x1.0d81010419aaap-1,
    0x1.0fbb3a232b228p-1, 0x1.11f924831795cp-1, 0x1.143ad105f04d3p-1, 0x1.168051286962ap-1,
    0x1.18c9b709b99bdp-1, 0x1.1b17157402fa1p-1, 0x1.1d687fe54f920p-1, 0x1.1fbe0a992f702p-1,
    0x1.2217ca9305a04p-1, 0x1.2475d5a913eccp-1, 0x1.26d8429056971p-1, 0x1.293f28e9432dbp-1,
    0x1.2baaa14d7fc57p-1, 0x1.2e1ac55eaa449p-1, 0x1.308fafd64a29fp-1, 0x1.33097c970a541p-1,
    0x1.358848bf5bd57p-1, 0x1.380c32bda6eadp-1, 0x1.3a955a6633c57p-1, 0x1.3d23e10afa266p-1,
    0x1.3fb7e9958cdc7p-1, 0x1.425198a35d3b3p-1, 0x1.44f114a49abddp-1, 0x1.479685fdfc714p-1,
    0x1.4a42172dccb23p-1, 0x1.4cf3f4f49c91ep-1, 0x1.4fac4e8213283p-1, 0x1.526b55a65eabbp-1,
    0x1.55313f08e1e03p-1, 0x1.57fe4264d0f30p-1, 0x1.5ad29acc8e01cp-1, 0x1.5dae86f4b84fep-1,
    0x1.609249880ae0ap-1, 0x1.637e2985595dfp-1, 0x1.667272a936f1ep-1, 0x1.696f75e51c96bp-1,
    0x1.6c7589e63eb25p-1, 0x1.6f850baeb0dfbp-1, 0x1.729e5f44002a7p-1, 0x1.75c1f0771708dp-1,
    0x1.78f033ca14bc9p-1, 0x1.7c29a779d0627p-1, 0x1.7f6ed4b218395p-1, 0x1.82c050f577355p-1,
    0x1.861ebfc3863d6p-1, 0x1.898ad48bb899ap-1, 0x1.8d0554fe6b8dcp-1, 0x1.908f1bd322352p-1,
    0x1.94291c21c3052p-1, 0x1.97d4657623514p-1, 0x1.9b9228d24c563p-1, 0x1.9f63bee65e399p-1,
    0x1.a34aafdf6780cp-1, 0x1.a748bd5519883p-1, 0x1.ab5fef17af9c6p-1, 0x1.af92a3f6dc413p-1,
    0x1.b3e3a8235bfdap-1, 0x1.b85653a90e040p-1, 0x1.bceeb4ee2d08dp-1, 0x1.c1b1cd9efb947p-1,
    0x1.c6a5eceaa82b8p-1, 0x1.cbd33a8a84602p-1, 0x1.d144978a24289p-1, 0x1.d70920658fa12p-1,
    0x1.dd36fa70635f9p-1, 0x1.e3f11e0296bb2p-1, 0x1.eb7545b6e5a2dp-1, 0x1.f446ac97c0265p-1,
    0x1.0000000000000p+0,
};

// Start of the tail beyond the base layer; the i == 0 branch of standard_normal draws values past
// it.
constexpr double kZigR = 3.654152885361009;

// Callers pass only 7, 8, 12 and 16, so neither shift reaches 32.
std::uint32_t rotl(std::uint32_t v, int c) { return (v << c) | (v >> (32 - c)); }

// Mixes four state words in place; each step reads words the previous step just wrote, so the
// eight lines cannot be reordered.
void quarter_round(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
  x[a] += x[b];
  x[d] = rotl(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = rotl(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = rotl(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = rotl(x[b] ^ x[c], 7);
}

}  // namespace

// ---- generator -----------------------------------------------------------------

std::array<std::uint32_t, 8> expand_seed(std::uint64_t seed) {
  // Each key word comes from a linear congruential step, then an xorshift and a rotation chosen by
  // the top five state bits; the state advances before the first output, so the seed itself never
  // appears in the key.
  constexpr std::uint64_t kMul = 6364136223846793005ULL;
  constexpr std::uint64_t kInc = 11634580027462260723ULL;
  std::array<std::uint32_t, 8> words{};
  std::uint64_t s = seed;
  for (auto& word : words) {
    s = s * kMul + kInc;
    const auto x = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
    const auto r = static_cast<int>(s >> 59);
    word = std::rotr(x, r);
  }
  return words;
}

// Ten double rounds, each a column round then a diagonal round, make 20 rounds; the input is added
// back word by word at the end.
void chacha20_block(const std::array<std::uint32_t, 16>& in, std::array<std::uint32_t, 16>& out) {
  std::array<std::uint32_t, 16> x = in;
  for (int i = 0; i < 10; ++i) {
    quarter_round(x, 0, 4, 8, 12);
    quarter_round(x, 1, 5, 9, 13);
    quarter_round(x, 2, 6, 10, 14);
    quarter_round(x, 3, 7, 11, 15);
    quarter_round(x, 0, 5, 10, 15);
    quarter_round(x, 1, 6, 11, 12);
    quarter_round(x, 2, 7, 8, 13);
    quarter_round(x, 3, 4, 9, 14);
  }
  for (std::size_t i = 0; i < 16; ++i) out[i] = x[i] + in[i];
}

// Words 0 to 3 are fixed constants and words 4 to 11 the expanded seed, so equal seeds give equal
// streams.
SeededGenerator::SeededGenerator(std::uint64_t seed) {
  state_[0] = 0x61707865;
  state_[1] = 0x3320646e;
  state_[2] = 0x79622d32;
  state_[3] = 0x6b206574;
  const auto key = expand_seed(seed);
  for (std::size_t i = 0; i < 8; ++i) state_[4 + i] = key[i];
  // Words 12/13 (block counter) and 14/15 (stream number) start at zero.
}

void SeededGenerator::refill() {
  // Four blocks per refill; the sequence of words is that of consecutive blocks.
  std::array<std::uint32_t, 16> block{};
  for (std::size_t b = 0; b < 4; ++b) {
    chacha20_block(state_, block);
    for (std::size_t i = 0; i < 16; ++i) buffer_[b * 16 + i] = block[i];
    // Words 12 and 13 form one 64-bit counter, low word first, so a carry moves into word 13: 12 =
    // 0xffffffff, 13 = 0 becomes 12 = 0, 13 = 1.
    std::uint64_t counter = (static_cast<std::uint64_t>(state_[13]) << 32) | state_[12];
    ++counter;
    state_[12] = static_cast<std::uint32_t>(counter);
    state_[13] = static_cast<std::uint32_t>(counter >> 32);
  }
  // The next 64 reads come from this refill in block order.
  index_ = 0;
}

std::uint32_t SeededGenerator::next_word32() {
  // Refills on demand once every buffered word has been consumed.
  if (index_ >= buffer_.size()) refill();
  return buffer_[index_++];
}

std::uint64_t SeededGenerator::next_word64() {
  // The low word is drawn first; swapping the two calls would change every derived value.
  const std::uint64_t low = next_word32();
  const std::uint64_t high = next_word32();
  return (high << 32) | low;
}

double SeededGenerator::draw_unit() {
  const std::uint64_t w = next_word64();
  // Keeps the top 53 bits in steps of 2^-53, so results lie in [0, 1 - 2^-53]: zero can occur, one
  // cannot.
  return static_cast<double>(w >> 11) * 0x1.0p-53;
}

double SeededGenerator::draw_open_unit() {
  const std::uint64_t w = next_word64();
  // The top 52 bits become the mantissa of a double in [1, 2); subtracting a constant just below 1
  // moves this into (0, 1), so the logs in standard_normal never see zero.
  const double v = from_bits(0x3ff0000000000000ULL | (w >> 12));
  return v - from_bits(0x3fefffffffffffffULL);
}

std::uint64_t SeededGenerator::draw_below(std::uint64_t n) {
  // Shifting n up to its top bit and subtracting one gives the acceptance bound for the low half;
  // n must be nonzero, which both callers ensure (high > low, population > 0). For n = 3 the bound
  // is 3 * 2^62 - 1.
  const std::uint64_t zone = (n << std::countl_zero(n)) - 1;
  for (;;) {
    // hi is floor(word * n / 2^64), always below n; a rejected word is replaced by a fresh one.
    const auto [hi, lo] = wide_mul(next_word64(), n);
    if (lo <= zone) return hi;
  }
}

std::uint32_t SeededGenerator::draw_inclusive32(std::uint32_t lo, std::uint32_t hi) {
  // range wraps to zero when hi - lo spans all 2^32 values, where a raw word already covers it;
  // otherwise the multiply-and-keep-high scheme of draw_below runs on 32 bits.
  const std::uint32_t range = hi - lo + 1;
  if (range == 0) return next_word32();
  const std::uint32_t zone = (range << std::countl_zero(range)) - 1;
  for (;;) {
    const std::uint64_t p = static_cast<std::uint64_t>(next_word32()) * range;
    if (static_cast<std::uint32_t>(p) <= zone) return lo + static_cast<std::uint32_t>(p >> 32);
  }
}

double SeededGenerator::standard_normal() {
  for (;;) {
    const std::uint64_t bits = next_word64();
    // The low 8 bits pick a layer and bits 12 to 63 form the uniform, so the two never share bits.
    const std::size_t i = static_cast<std::size_t>(bits & 0xff);
    // A double in [2, 4) minus 3 gives u in [-1, 1); its sign becomes the sign of the sample.
    const double u = from_bits(0x4000000000000000ULL | (bits >> 12)) - 3.0;
    const double x = u * kZigX[i];
    // Fast path: points inside the next layer's width lie wholly under the curve and are accepted
    // at once.
    if (std::fabs(x) < kZigX[i + 1]) return x;
    // Layer 0 holds the base strip and tail; the loop draws a = log(U1) / R, which is negative,
    // and c = log(U2), accepts once a^2 <= -2c, and returns a value beyond R with u's sign.
    if (i == 0) {
      double a = 0.0;
      double c = 0.0;
      do {
        a = std::log(draw_open_unit()) / kZigR;
        c = std::log(draw_open_unit());
      } while (-2.0 * c < a * a);
      return u < 0.0 ? a - kZigR : kZigR - a;
    }
    // Wedge test: a height drawn linearly between f[i+1] and f[i] is compared with the density at
    // x; on rejection the whole draw restarts with a fresh word.
    const double e = draw_unit();
    if (kZigF[i + 1] + (kZigF[i] - kZigF[i + 1]) * e < std::exp(x * x * -0.5)) return x;
  }
}

// Both return the 257-entry tables read-only; valid indices run from 0 to 256.
const double* ziggurat_x() { return kZigX; }
const double* ziggurat_f() { return kZigF; }

// ---- uniform float ranges -------------------------------------------------------------

FloatRange::FloatRange(double low, double high) : low_(low), scale_(high - low) {
  // Throws rather than returning a Result; sample_uniform checks the same condition first and
  // sample_choice passes a finite total, so neither reaches the throw.
  if (!std::isfinite(scale_)) throw std::runtime_error("uniform range overflow: high - low is not finite");
  // The largest scale, stepping down one float at a time from high - low, for
  // which low + scale * (1 - 2^-52) stays below high. The test is monotone in
  // the scale, so the same float is found by bisection over the bit patterns
  // (a step-by-step walk can take up to 2^52 steps for a range one unit wide).
  const double m = from_bits(0x3feffffffffffffeULL);  // 1 - 2^-52
  auto reaches_high = [&](std::uint64_t bits) {
    const double scaled = from_bits(bits) * m;
    return low_ + scaled >= high;
  };
  // Positive doubles order the same way as their bit patterns, so bisecting over bits searches the
  // scales in order.
  std::uint64_t top = to_bits(scale_);
  // When the unshrunk scale already stays below high it is kept as is.
  if (!reaches_high(top)) return;
  std::uint64_t below = 0;  // scale 0 never reaches high (low < high)
  // Invariant: top reaches high and below does not; the loop ends with them adjacent, leaving
  // below as the largest scale that stays under high.
  while (top - below > 1) {
    const std::uint64_t mid = below + (top - below) / 2;
    if (reaches_high(mid)) top = mid;
    else below = mid;
  }
  scale_ = from_bits(below);
}

double FloatRange::draw(SeededGenerator& g) const {
  const std::uint64_t w = g.next_word64();
  // v lies in [0, 1 - 2^-52] in steps of 2^-52; its largest value is exactly the factor the
  // constructor tested, so low + v * scale stays below high.
  const double v = from_bits(0x3ff0000000000000ULL | (w >> 12)) - 1.0;
  const double scaled = v * scale_;  // a multiplication, then an addition: never fused
  return scaled + low_;
}

// ---- indices without replacement ----------------------------------------------------

namespace {

std::vector<std::uint32_t> sample_floyd(SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
  // For small samples a duplicate inserts t at the duplicate's position, keeping the order random
  // without a final shuffle; larger samples append and shuffle once at the end.
  const bool shuffled = amount < 50;
  std::vector<std::uint32_t> out;
  out.reserve(amount);
  // Each t from length - amount to length - 1 adds one new index: x if unseen, else t itself,
  // which cannot be present since every earlier value is below t. Length 5, amount 2: t = 3 draws
  // 1, then t = 4 draws 1 again and takes 4.
  for (std::uint32_t t = length - amount; t < length; ++t) {
    const std::uint32_t x = g.draw_inclusive32(0, t);
    // Linear search, quadratic in amount; sample_indices routes only amounts below 163 here.
    std::size_t pos = 0;
    while (pos < out.size() && out[pos] != x) ++pos;
    if (pos < out.size()) {
      if (shuffled) out.insert(out.begin() + static_cast<std::ptrdiff_t>(pos), t);
      else out.push_back(t);
    } else {
      out.push_back(x);
    }
  }
  if (!shuffled) {
    // Shuffles positions amount - 1 down to 1, each swapped with a position at or below it.
    for (std::uint32_t i = amount; i-- > 1;) std::swap(out[i], out[g.draw_inclusive32(0, i)]);
  }
  return out;
}

std::vector<std::uint32_t> sample_inplace(SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
  // Allocates all length indices, then partially shuffles: position i swaps with a random position
  // from i to the end, and the first amount positions form the sample.
  std::vector<std::uint32_t> out(length);
  for (std::uint32_t i = 0; i < length; ++i) out[i] = i;
  for (std::uint32_t i = 0; i < amount; ++i) std::swap(out[i], out[g.draw_inclusive32(i, length - 1)]);
  out.resize(amount);
  return out;
}

std::vector<std::uint32_t> sample_rejection(SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
  // (2^32 - length) % length equals 2^32 mod length, because subtracting length leaves the residue
  // unchanged; for length 3 it is 1, giving zone 0xfffffffe. length is at least 163 here, so the
  // modulo never divides by zero.
  const std::uint32_t zone = 0xffffffffU - static_cast<std::uint32_t>((0x100000000ULL - length) % length);
  auto draw = [&]() -> std::uint32_t {
    for (;;) {
      const std::uint64_t p = static_cast<std::uint64_t>(g.next_word32()) * length;
      if (static_cast<std::uint32_t>(p) <= zone) return static_cast<std::uint32_t>(p >> 32);
    }
  };
  std::unordered_set<std::uint32_t> seen;
  seen.reserve(amount);
  std::vector<std::uint32_t> out;
  out.reserve(amount);
  for (std::uint32_t k = 0; k < amount; ++k) {
    // A candidate already in the set is redrawn, so the output keeps the order of first draws.
    std::uint32_t candidate = draw();
    while (!seen.insert(candidate).second) candidate = draw();
    out.push_back(candidate);
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> sample_indices(SeededGenerator& g, std::uint32_t length, std::uint32_t amount) {
  // Callers check this first: sample_choice rejects size > population and sample_permutation
  // passes equal values.
  if (amount > length) throw std::logic_error("sample_indices: amount exceeds length");
  // Thresholds are computed in float, rounding included, and j switches to the second coefficient
  // set from length 500000 upward.
  const std::size_t j = length < 500000 ? 0 : 1;
  const float a = static_cast<float>(amount);
  const float len = static_cast<float>(length);
  if (amount < 163) {
    constexpr float kC0[2] = {1.6f, 8.0f / 45.0f};
    constexpr float kC1[2] = {10.0f, 70.0f / 9.0f};
    const float m4 = kC0[j] * a;
    const float bound = (kC1[j] + m4) * a;
    // With j = 0 and amount 20 the bound is (10 + 32) * 20 = 840, so length 500 goes in place and
    // length 1000 to Floyd; amounts up to 11 always use Floyd.
    if (amount > 11 && len < bound) return sample_inplace(g, length, amount);
    return sample_floyd(g, length, amount);
  }
  constexpr float kD[2] = {270.0f, 330.0f / 9.0f};
  const float bound = kD[j] * a;
  // For amount 200 and j = 0 the bound is 54000: length 50000 goes in place, length 100000 to
  // rejection.
  if (len < bound) return sample_inplace(g, length, amount);
  return sample_rejection(g, length, amount);
}

// ---- sampling kernels ----------------------------------------------------------------

Result<std::vector<double>> sample_normal(double loc, double scale, std::uint64_t size, std::uint64_t seed) {
  // The size limit is checked before the parameters, so an oversized request reports the limit
  // even when loc or scale is invalid.
  if (size > kSampleLimit) return limit_error(element_limit_text("output size"));
  SeededGenerator g(seed);
  if (!std::isfinite(loc) || !std::isfinite(scale) || scale < 0.0)
    return sampling_error("normal requires finite loc and non-negative finite scale");
  std::vector<double> out(static_cast<std::size_t>(size));
  for (auto& v : out) {
    const double z = g.standard_normal();
    // scale 0 passes validation.
    const double scaled = scale * z;
    v = loc + scaled;
  }
  return out;
}

Result<std::vector<double>> sample_uniform(double low, double high, std::uint64_t size, std::uint64_t seed) {
  if (size > kSampleLimit) return limit_error(element_limit_text("output size"));
  SeededGenerator g(seed);
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high))
    return sampling_error("uniform requires finite low < high");
  // A finite low < high can still overflow in the difference, as with -1e308 to 1e308; this check
  // keeps FloatRange from throwing.
  if (!std::isfinite(high - low)) return sampling_error("uniform requires a finite range high - low");
  const FloatRange range(low, high);
  std::vector<double> out(static_cast<std::size_t>(size));
  for (auto& v : out) v = range.draw(g);
  return out;
}

Result<std::vector<std::int64_t>> sample_integers(std::int64_t low, std::int64_t high, std::uint64_t size,
                                                  std::uint64_t seed) {
  if (size > kSampleLimit) return limit_error(element_limit_text("output size"));
  SeededGenerator g(seed);
  if (high <= low) return sampling_error("integers requires low < high");
  // Unsigned subtraction gives the span without signed overflow: low = INT64_MIN, high = INT64_MAX
  // gives n = 2^64 - 1, and the sum wraps back into range when cast.
  const std::uint64_t n = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  std::vector<std::int64_t> out(static_cast<std::size_t>(size));
  for (auto& v : out) v = static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + g.draw_below(n));
  return out;
}

std::optional<NumericError> choice_limits(std::uint64_t population, std::uint64_t size) {
  // Population is checked before size, so a request exceeding both reports the population.
  if (population > kSampleLimit) return limit_error(element_limit_text("population size"));
  if (size > kSampleLimit) return limit_error(element_limit_text("output size"));
  return std::nullopt;
}

namespace {

// Array binary max-heap of (key, position) ordered by key alone.
class KeyHeap {
 public:
  explicit KeyHeap(std::size_t capacity) { items_.reserve(capacity); }

  void push(double key, std::size_t pos) {
    items_.push_back({key, pos});
    sift_up(items_.size() - 1);
  }

  // Requires a non-empty heap. The last item replaces the removed root, is sunk to a leaf along
  // larger children and then sifted up, and the old root's position is returned.
  std::size_t pop() {
    Item top = items_.back();
    items_.pop_back();
    if (!items_.empty()) {
      std::swap(top, items_[0]);
      sift_down_to_bottom();
    }
    return top.pos;
  }

 private:
  struct Item {
    double key;
    std::size_t pos;
  };

  void sift_up(std::size_t hole) {
    const Item item = items_[hole];
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 2;
      // Strict comparison: an item equal to its parent stays below it.
      if (!(item.key > items_[parent].key)) break;
      items_[hole] = items_[parent];
      hole = parent;
    }
    items_[hole] = item;
  }

  void sift_down_to_bottom() {
    const std::size_t end = items_.size();
    const Item item = items_[0];
    std::size_t hole = 0;
    std::size_t child = 1;
    // Descends while both children exist, always into the larger, with ties going right; end >= 2
    // keeps end - 2 from wrapping.
    while (end >= 2 && child <= end - 2) {
      if (items_[child].key <= items_[child + 1].key) ++child;
      items_[hole] = items_[child];
      hole = child;
      child = 2 * hole + 1;
    }
    // A lone left child at the very end is also taken before the saved item is placed and sifted
    // up.
    if (child == end - 1) {
      items_[hole] = items_[child];
      hole = child;
    }
    items_[hole] = item;
    sift_up(hole);
  }

  std::vector<Item> items_;
};

}  // namespace

Result<std::vector<std::int64_t>> sample_choice(std::uint64_t population, std::uint64_t size, bool replace,
                                                const std::vector<double>* weights, std::uint64_t seed) {
  if (auto err = choice_limits(population, size)) return *err;
  SeededGenerator g(seed);
  // An empty population succeeds only for size 0 without weights; any weights, even an empty
  // vector, are an error.
  if (population == 0) {
    if (size == 0 && weights == nullptr) return std::vector<std::int64_t>{};
    return sampling_error("choice cannot sample an empty population");
  }
  if (!replace && size > population)
    return sampling_error("cannot take a larger sample than population without replacement");
  const auto n = static_cast<std::size_t>(size);
  std::vector<std::int64_t> out;
  if (weights == nullptr) {
    if (replace) {
      out.resize(n);
      for (auto& v : out) v = static_cast<std::int64_t>(g.draw_below(population));
    } else {
      const auto picked =
          sample_indices(g, static_cast<std::uint32_t>(population), static_cast<std::uint32_t>(size));
      out.assign(picked.begin(), picked.end());
    }
    return out;
  }
  const std::vector<double>& w = *weights;
  if (w.size() != population) return sampling_error("choice weights must match the population size");
  // Validation and the largest weight come from one pass; dividing by largest later scales
  // positive weights into (0, 1], so the total is at most the population.
  double largest = 0.0;
  bool positive = false;
  for (const double x : w) {
    if (!std::isfinite(x) || x < 0.0) return sampling_error("choice weights must be finite and non-negative");
    if (x > 0.0) positive = true;
    if (x > largest) largest = x;
  }
  if (!positive) return sampling_error("choice weights must contain a positive value");
  if (replace) {
    std::vector<double> cumulative;
    cumulative.reserve(w.size() - 1);
    // cumulative holds the prefix sums before each entry from index 1 on, population - 1 of them.
    // Weights {2, 0, 6}: normalised {1/3, 0, 1}, cumulative {1/3, 1/3}, total 4/3.
    double total = w[0] / largest;
    for (std::size_t i = 1; i < w.size(); ++i) {
      cumulative.push_back(total);
      total = total + w[i] / largest;
    }
    // Only the shrunk scale is used, with no offset added, so x stays strictly below total.
    const FloatRange range(0.0, total);
    out.resize(n);
    for (auto& v : out) {
      const std::uint64_t bits = g.next_word64();
      const double x = (from_bits(0x3ff0000000000000ULL | (bits >> 12)) - 1.0) * range.scale();
      // Number of entries <= x: the first index whose cumulative weight exceeds x.
      std::size_t lo = 0;
      std::size_t hi = cumulative.size();
      // With cumulative {1/3, 1/3}, x = 0.2 gives 0 and x = 0.5 gives 2; index 1 has weight zero
      // and an empty interval, so it is never chosen.
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (cumulative[mid] <= x) lo = mid + 1;
        else hi = mid;
      }
      v = static_cast<std::int64_t>(lo);
    }
    return out;
  }
  // Without replacement only positive weights take part, so zero-weight indices are never drawn.
  std::vector<std::size_t> positive_idx;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (w[i] > 0.0) positive_idx.push_back(i);
  if (size > positive_idx.size())
    return sampling_error("cannot take a sample larger than the number of positive weights without replacement");
  // An empty request returns before any word is drawn.
  if (size == 0) return out;
  KeyHeap heap(positive_idx.size());
  for (std::size_t q = 0; q < positive_idx.size(); ++q) {
    const double s = w[positive_idx[q]] / largest;
    const double e = g.draw_unit();
    // The key is e raised to 1 / s; larger weights push keys toward 1, and the size largest keys,
    // popped from the heap, form the sample in descending key order.
    heap.push(std::pow(e, 1.0 / s), q);
  }
  out.resize(n);
  // Heap positions index positive_idx, which maps them back to population indices.
  for (auto& v : out) v = static_cast<std::int64_t>(positive_idx[heap.pop()]);
  return out;
}

Result<std::vector<std::int64_t>> sample_permutation(std::uint64_t population, std::uint64_t seed) {
  // The generator is built before the limit check. With amount equal to length, sample_indices
  // takes the in-place shuffle for 12 or more elements, since every bound then exceeds length, and
  // Floyd for 11 or fewer.
  SeededGenerator g(seed);
  if (population > kSampleLimit) return limit_error(element_limit_text("population size"));
  const auto n = static_cast<std::uint32_t>(population);
  const auto picked = sample_indices(g, n, n);
  return std::vector<std::int64_t>(picked.begin(), picked.end());
}

}  // namespace ov::num
