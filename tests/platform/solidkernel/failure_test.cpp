/*
 * Arms forced kernel failures and checks which status a call reports and what state it leaves
 * behind. A test arms the failure with sk_fail_next_call or sk_fail_call, makes the call, then
 * compares statuses, outputs and volumes. The armed failure belongs to the kernel, not to a body,
 * so the next kernel call takes it, even one made inside a helper. The other tests cover the
 * exception guard, nested modeller starts and the logging switch.
 */
#include "support.h"

#include <stdexcept>

namespace failure_test {

namespace {

// Every kernel call answers a forced failure with the forced status, builds nothing and
// changes nothing.
TEST(SolidKernelFaults, EveryCallAnswersTheForcedStatus) {
    // The bodies are built before a failure is armed, since makeBlock's own kernel calls would use
    // it up. The two blocks overlap from x = 0.5 to 1, so a boolean that ran after all would
    // change the volume.
    BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
    BodyPtr wire = rectangleWire(0, 0, 1, 1);
    BodyPtr other = makeBlock({0.5, 0, 0}, {2, 1, 1});
    // These outputs are shared by the whole table and must still be empty after each call, so a
    // case that builds something also fails the checks of the cases after it.
    BODY* made = nullptr;
    EDGE* edge = nullptr;
    ENTITY_LIST list;
    double volume = 0, accuracy = 0;
    ZkGePoint3d centroid;
    struct Case {
        const char* name;
        std::function<outcome()> call;
    };
    // The lambdas capture by reference and run only in the loop below, once the failure is armed.
    const Case cases[] = {
        {"body", [&] { return api_body(made); }},
        {"block",
         [&] {
             return api_solid_block({0, 0, 0}, {1, 1, 1}, made);
         }},
        {"cylinder",
         [&] {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 1}, 1, 1, 1, nullptr, made);
         }},
        {"sphere",
         [&] {
             return api_solid_sphere({0, 0, 0}, 1, made);
         }},
        {"torus",
         [&] {
             return api_solid_torus({0, 0, 0}, 2, 1, made);
         }},
        {"pyramid", [&] { return api_make_pyramid(1, 1, 1, 0, 4, made); }},
        {"copy", [&] { return api_copy_body(block.get(), made); }},
        {"clean", [&] { return api_clean_body(block.get()); }},
        {"manifold class", [&] { return api_manifold_class(block.get()); }},
        {"unite", [&] { return api_unite(other.get(), block.get()); }},
        {"subtract", [&] { return api_subtract(other.get(), block.get()); }},
        {"intersect", [&] { return api_intersect(other.get(), block.get()); }},
        {"combine", [&] { return api_combine_body(other.get(), block.get()); }},
        {"apply transform", [&] { return api_apply_transf(block.get(), scale_transf(2)); }},
        {"transform entity", [&] { return api_transform_entity(block.get(), scale_transf(2)); }},
        {"mass properties",
         [&] {
             return api_body_mass_pr(block.get(), {}, {0, 0, 1}, 0, 0.1, volume, centroid,
                                     accuracy);
         }},
        {"edges", [&] { return api_get_edges(block.get(), list); }},
        {"faces", [&] { return api_get_faces(block.get(), list); }},
        {"planar slice",
         [&] {
             return api_planar_slice(block.get(), {0, 0, 0.5}, {0, 0, 1}, made);
         }},
        {"line edge",
         [&] {
             return api_mk_ed_line({0, 0, 0}, {1, 0, 0}, edge);
         }},
        {"ellipse edge",
         [&] {
             return api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 0, 1, edge);
         }},
        {"polyline wire",
         [&] {
             const ZkGePoint3d p[] = {{0, 0, 0}, {1, 0, 0}};
             return api_make_wire(nullptr, 2, p, made);
         }},
        {"self intersection", [&] { return api_check_wire_self_inters(wire.get()); }},
        {"cover wires", [&] { return api_cover_wires(wire.get(), nullptr, list); }},
        {"cover sheet", [&] { return api_cover_sheet(wire.get(), nullptr, list, false); }},
        {"sweep along vector",
         [&] { return api_sweep_with_options(wire.get(), ZkGeVector3d(0, 0, 1), nullptr, made); }},
        {"sweep about axis",
         [&] {
             return api_sweep_with_options(wire.get(), ZkGePoint3d(-1, 0, 0), ZkGeVector3d(0, 1, 0),
                                           nullptr, made);
         }},
        {"skin",
         [&] {
             // One wire listed twice is enough, as the forced status is expected whatever the
             // sections are.
             BODY* const w[] = {wire.get(), wire.get()};
             return api_skin_wires(2, w, made, nullptr);
         }},
        {"delete", [&] { return api_del_entity(nullptr); }},
        {"start modeller", [&] { return api_start_modeller(); }},
        {"hidden lines",
         [&] {
             // The failure is already armed here, so the status reaches compute_hidden_line only
             // if creating the AHL and setting its view and bodies do not use it up.
             AHL ahl;
             ahl.set_view({0, 0, 0}, {0, 0, -1}, false);
             BODY* const b[] = {block.get()};
             ahl.set_bodies(1, b);
             return ahl.compute_hidden_line();
         }},
        {"guarded block", [&] { return api_guarded([] {}); }},
    };
    // Each call must hand back the very status that was armed, even one foreign to its work, such
    // as SK_COVER_FAILED from a sphere.
    const int statuses[] = {SK_TRANSFORM_REFUSED, SK_COVER_FAILED, SK_KERNEL_FAILURE};
    for (const auto& c : cases) {
        for (int status : statuses) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(status));
            sk_fail_next_call(status);
            outcome result = c.call();
            EXPECT_EQ(result.error_number(), status);
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(edge, nullptr);
            EXPECT_EQ(list.count(), 0);
        }
    }
    // The forced failure is spent: the next call runs.
    EXPECT_TRUE(api_clean_body(block.get()).ok());
    // A call that had run would show here: the subtract or intersect would leave 0.5 of the block,
    // the unite would make it 2 and the scaling by 2 would make it 8.
    EXPECT_NEAR(volumeOf(block.get()), 1, 1e-9);
    EXPECT_NEAR(volumeOf(other.get()), 1.5, 1e-9);
}

TEST(SolidKernelFaults, FailedBooleanLeavesBothBodies) {
    BodyPtr blank = makeBlock({0, 0, 0}, {1, 1, 1});
    BodyPtr tool = makeBlock({0.5, 0, 0}, {2, 1, 1});
    sk_fail_next_call(SK_KERNEL_FAILURE);
    // After a failure the tool still belongs to the caller: it is measured below and then freed by
    // its BodyPtr, so the kernel must not have freed it.
    EXPECT_FALSE(api_subtract(tool.get(), blank.get()).ok());
    EXPECT_NEAR(volumeOf(blank.get()), 1, 1e-9);
    EXPECT_NEAR(volumeOf(tool.get()), 1.5, 1e-9);
}

TEST(SolidKernelFaults, GuardTurnsExceptionsIntoAKernelFailure) {
    outcome thrown = api_guarded([] { throw std::runtime_error("kernel"); });
    EXPECT_EQ(thrown.error_number(), SK_KERNEL_FAILURE);
    // An outcome returned by the guarded code comes through with its number unchanged, and code
    // that returns nothing counts as success.
    outcome passed = api_guarded([] { return outcome(191); });
    EXPECT_EQ(passed.error_number(), 191);
    EXPECT_TRUE(api_guarded([] {}).ok());
}

TEST(SolidKernelFaults, ModellerStartsNestAndStopsBalance) {
    // Starts are counted: two starts and one stop leave the modeller running, and the second stop
    // ends it. A further stop is refused rather than taking the count below zero. The test needs a
    // count of zero on entry, so a start left open elsewhere would break it.
    ASSERT_TRUE(api_start_modeller().ok());
    ASSERT_TRUE(api_start_modeller().ok());
    EXPECT_TRUE(sk_modeller_running());
    EXPECT_TRUE(api_stop_modeller().ok());
    EXPECT_TRUE(sk_modeller_running());
    EXPECT_TRUE(api_stop_modeller().ok());
    EXPECT_FALSE(sk_modeller_running());
    EXPECT_FALSE(api_stop_modeller().ok());
}

TEST(SolidKernelFaults, LoggingSwitchIsRemembered) {
    // The setting found on entry is put back at the end, so later tests keep their logging.
    const bool was = application_logging_on();
    ASSERT_TRUE(api_logging(false).ok());
    EXPECT_FALSE(application_logging_on());
    ASSERT_TRUE(api_logging(was).ok());
    EXPECT_EQ(application_logging_on(), was);
}

// A delete cannot fail for real: a forced failure is reported and spent there (the calls after
// it keep their numbers), yet the body is freed all the same (the leak checker would see it).
TEST(SolidKernelFaults, ForcedFailureOnDeleteStillFreesTheBody) {
    BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
    // Read after makeBlock, whose own calls would otherwise be counted along with the delete.
    const long long before = sk_call_count();
    sk_fail_next_call(SK_KERNEL_FAILURE);
    // The body is released first because the delete frees it even while reporting failure; a
    // BodyPtr still holding it would free it twice.
    EXPECT_EQ(api_del_entity(block.release()).error_number(), SK_KERNEL_FAILURE);
    EXPECT_EQ(sk_call_count(), before + 1);
    BodyPtr next = makeBlock({0, 0, 0}, {1, 1, 1});
    EXPECT_NEAR(volumeOf(next.get()), 1, 1e-9);
    // A failure due later than the delete still strikes the call it was aimed at.
    sk_fail_call(2, SK_COVER_FAILED);
    // The delete is call 1 and succeeds; the clean is call 2 and gets the failure, even with a
    // null body.
    EXPECT_TRUE(api_del_entity(next.release()).ok());
    EXPECT_EQ(api_clean_body(nullptr).error_number(), SK_COVER_FAILED);
}

} // namespace

} // namespace failure_test
